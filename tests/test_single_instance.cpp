// Only one copy of the program runs: later starts leave at once with exit
// code 0, and the lock dies with its holder however it ends.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime_;

    std::unique_ptr<QProcess> Start()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(TUNOVAR_BINARY, {});
        process->waitForStarted();
        return process;
    }

    // Whether some process holds the program's lock, asked the way the
    // program asks it.
    bool LockHeld()
    {
        const QString name = QStringLiteral("%1/tunovar.%2.lock").arg(runtime_.path()).arg(getuid());
        const int fd = open(name.toLocal8Bit().constData(), O_RDWR);
        if (fd < 0)
            return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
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
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
