// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/file_name.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t KeptByte = 0xDC00;

// A byte kept from a name, not the second half of a character's pair.
bool IsKeptByte(const QString& name, qsizetype i)
{
    const char16_t c = name.at(i).unicode();
    return c >= KeptByte + 0x80 && c <= KeptByte + 0xFF
           && (i == 0 || !name.at(i - 1).isHighSurrogate());
}

bool HoldsKeptBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsKeptByte(name, i))
            return true;
    return false;
}

// The well-formed UTF-8 character at the start of bytes and its length, or
// a length of 0: no overlong forms, no surrogates, nothing past U+10FFFF.
// Qt's decoder does not tell which bytes it replaced, so those are found here.
int Character(QByteArrayView bytes, char32_t& code)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    code = lead;
    if (lead < 0x80)
        return 1;
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || bytes.size() < length)
        return 0;
    code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool valid = length == 2
                       || (length == 3 && code >= 0x800 && (code < 0xD800 || code > 0xDFFF))
                       || (length == 4 && code >= 0x10000 && code <= 0x10FFFF);
    return valid ? length : 0;
}

} // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    // Nearly every name is UTF-8: decoded at once, and only a name that then
    // holds U+FFFD is looked at byte by byte, as is one that begins with
    // U+FEFF, which Qt's decoding drops.
    if (!bytes.startsWith("\xef\xbb\xbf")) {
        const QString name = QString::fromUtf8(bytes);
        if (!name.contains(QChar::ReplacementCharacter))
            return name;
    }
    QString name;
    while (!bytes.isEmpty()) {
        char32_t code;
        const int length = Character(bytes, code);
        if (length == 0)
            name += QChar(KeptByte + static_cast<unsigned char>(bytes[0]));
        else
            name += QChar::fromUcs4(code);
        bytes = bytes.sliced(qMax(length, 1));
    }
    return name;
}

QByteArray FileNameBytes(const QString& name)
{
    if (!HoldsKeptBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsKeptByte(name, i))
            continue;
        bytes += QStringView(name).sliced(start, i - start).toUtf8();
        bytes += static_cast<char>(name.at(i).unicode() - KeptByte);
        start = i + 1;
    }
    return bytes + QStringView(name).sliced(start).toUtf8();
}

QString ShownFileName(const QString& name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsKeptByte(name, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QString PathInFolder(const QString& folder, const QString& name)
{
    // At the file system's root the folder already ends in its separator.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QUrl FileUrl(const QString& path)
{
    // A percent-encoded byte that is not UTF-8 stays encoded in the URL.
    return QUrl::fromEncoded("file://" + FileNameBytes(path).toPercentEncoding("/"));
}

QString CurrentFolder()
{
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? FileNameFromBytes(path) : QString();
}

QString AbsoluteFileName(const QString& name)
{
    // QFileInfo would take the current directory through Qt's conversion.
    return QDir::cleanPath(QDir::isAbsolutePath(name) ? name : PathInFolder(CurrentFolder(), name));
}

qint64 RegularFileSize(const QString& name)
{
    struct stat status;
    if (::stat(FileNameBytes(name).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return status.st_size;
}

bool OpenRegularFile(QFile& file, const QString& name)
{
    // Opening without waiting spares a named pipe's wait for a writer; the
    // flag means nothing to a regular file's reads.
    const int fd = ::open(FileNameBytes(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
