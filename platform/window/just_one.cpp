// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/just_one.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

TJustOne::TJustOne(const std::string& programName)
{
    // Qt's runtime folder is the session's own, or without one a folder of
    // the user's in the temporary folder, made with mode 0700 and refused
    // when another user owns it or may write to it; QtCore answers before
    // any application exists. Qt says its notes on the folder again when the
    // application starts: here they would only come twice, or before the
    // one line of a start that cannot show a window.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(previous);
    // A lock that cannot be taken tells nothing about other instances: run
    // rather than refuse to start.
    if (folder.isEmpty())
        return;
    const QByteArray lockFile =
        QFile::encodeName(folder) + '/' + QByteArray::fromStdString(programName) + ".lock";
    // A link in the lock's place is never followed, wherever it points.
    const int fd = open(lockFile.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        anotherInstance_ = errno == EWOULDBLOCK;
        close(fd);
        return;
    }
    fd_ = fd;
}

TJustOne::~TJustOne()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string TJustOne::ProgramFileName()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("tunovar") : self.filename().string();
}
