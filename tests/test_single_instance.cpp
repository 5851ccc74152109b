// SPDX-License-Identifier: GPL-3.0-or-later
// Only one copy of the program runs: later starts leave at once with exit
// code 0, and the lock dies with its holder however it ends. The lock lives
// where no other user can take it or point it elsewhere.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock held on a file the way the program holds its own, until released.
class HeldLock {
public:
    explicit HeldLock(const QString& file)
        : fd_(open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~HeldLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The folder Qt gives as the runtime folder when the session names none.
QString PrivateFolderIn(const QString& temporary)
{
    return temporary + QStringLiteral("/runtime-")
           + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime_;

    QTemporaryDir temporary_;

    std::unique_ptr<QProcess> Start() { return Start(runtime_.path()); }

    // An empty runtime folder is one the session does not name; the
    // temporary folder is then the test's own.
    std::unique_ptr<QProcess> Start(const QString& runtimeFolder)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (runtimeFolder.isEmpty())
            environment.remove("XDG_RUNTIME_DIR");
        else
            environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
        environment.insert("TMPDIR", temporary_.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(TUNOVAR_BINARY, {});
        process->waitForStarted();
        return process;
    }

    // Whether some process holds the program's lock in a folder, asked the
    // way the program asks it.
    bool LockHeld(const QString& folder)
    {
        const int fd = open(QFile::encodeName(folder + "/tunovar.lock").constData(), O_RDWR);
        if (fd < 0)
            return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    }
    bool LockHeld() { return LockHeld(runtime_.path()); }

    // A start that went past the lock has made its application, which loads
    // the platform's plugin.
    static bool MadeItsApplication(const QProcess& process)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqoffscreen");
    }

    // The start runs on, not silenced, and is ended by the test.
    static void RunsOn(QProcess& process)
    {
        QTRY_VERIFY(MadeItsApplication(process));
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished(5000);
    }

private slots:
    void secondStartEndsAtOnceAndTheFirstRunsOn()
    {
        auto first = Start();
        QTRY_VERIFY(LockHeld());
        auto second = Start();
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // Killed outright, the first leaves no stale lock behind.
        first->kill();
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(!LockHeld());
        auto third = Start();
        QTRY_VERIFY(LockHeld());
        QCOMPARE(third->state(), QProcess::Running);
        third->terminate();
        QVERIFY(third->waitForFinished(5000));
    }

    void twentyStartsAtOnceLeaveOneRunning()
    {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 20; ++i)
            starts.push_back(Start());
        QTRY_VERIFY(LockHeld());
        auto running = [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](auto& p) { return p->state() == QProcess::Running; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 10000);
        for (auto& process : starts)
            if (process->state() != QProcess::Running)
                QCOMPARE(process->exitCode(), 0);
        for (auto& process : starts)
            if (process->state() == QProcess::Running) {
                process->kill();
                process->waitForFinished(5000);
            }
        auto next = Start();
        QTRY_VERIFY(LockHeld());
        QCOMPARE(next->state(), QProcess::Running);
        next->kill();
        next->waitForFinished(5000);
    }

    void withoutRuntimeFolderTheLockIsInAPrivateFolder()
    {
        auto first = Start(QString());
        const QString folder = PrivateFolderIn(temporary_.path());
        QTRY_VERIFY(LockHeld(folder));
        struct stat status;
        QCOMPARE(stat(QFile::encodeName(folder).constData(), &status), 0);
        QCOMPARE(status.st_uid, geteuid());
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        // The shared folder holds nothing else of ours.
        const QDir::Filters everything = QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System;
        QCOMPARE(QDir(temporary_.path()).entryList(everything),
                 QStringList{QFileInfo(folder).fileName()});

        auto second = Start(QString());
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        first->kill();
        first->waitForFinished(5000);
    }

    // Another user who made the private folder first, or one others may
    // write to, holding a lock there: the start neither is silenced nor
    // puts anything in that folder.
    void anUnsafePrivateFolderIsNotUsed_data()
    {
        QTest::addColumn<uid_t>("owner");
        QTest::addColumn<int>("mode");
        QTest::newRow("another user's") << uid_t(65534) << 0700;
        QTest::newRow("open to all") << geteuid() << 0777;
    }

    void anUnsafePrivateFolderIsNotUsed()
    {
        QFETCH(uid_t, owner);
        QFETCH(int, mode);
        const QString folder = PrivateFolderIn(temporary_.path());
        QVERIFY(QDir().mkpath(folder));
        const QByteArray path = QFile::encodeName(folder);
        HeldLock otherLock(folder + "/tunovar.lock");
        QVERIFY(otherLock.Held());
        if (owner != geteuid() && chown(path.constData(), owner, -1) != 0)
            QSKIP("Only the superuser can give a folder to another user");
        QCOMPARE(chmod(path.constData(), mode), 0);

        auto start = Start(QString());
        RunsOn(*start);
        // Only the other user's lock is there.
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                 QStringList{"tunovar.lock"});
        QVERIFY(QDir(folder).removeRecursively());
    }

    // A link in the lock's place is refused, wherever it points: nothing is
    // made at its target, a lock held there does not silence the start, and
    // the program runs.
    void aLinkInTheLocksPlaceIsNotFollowed_data()
    {
        QTest::addColumn<bool>("targetLocked");
        QTest::newRow("to nothing") << false;
        QTest::newRow("to a locked file") << true;
    }

    void aLinkInTheLocksPlaceIsNotFollowed()
    {
        QFETCH(bool, targetLocked);
        QTemporaryDir runtime;
        const QString target = temporary_.path() + "/target";
        std::unique_ptr<HeldLock> targetLock;
        if (targetLocked) {
            targetLock = std::make_unique<HeldLock>(target);
            QVERIFY(targetLock->Held());
        }
        QVERIFY(QFile::link(target, runtime.path() + "/tunovar.lock"));

        auto start = Start(runtime.path());
        RunsOn(*start);
        QCOMPARE(QFileInfo::exists(target), targetLocked);
        QVERIFY(QFileInfo(runtime.path() + "/tunovar.lock").isSymLink());
        QFile::remove(target);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
