// SPDX-License-Identifier: GPL-3.0-or-later
// Started where no window can be shown, the program says why in one line on
// standard error and ends with exit code 1, where Qt alone would abort; where
// a window system can be reached it starts as always.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Environment = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Environment)

class TestWindowSystem : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime_;

    // A start with no display of any kind but what the environment adds.
    std::unique_ptr<QProcess> Start(const Environment& added)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE"})
            environment.remove(name);
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        for (const auto& [name, value] : added)
            environment.insert(name, value);
        process->setProcessEnvironment(environment);
        process->start(TUNOVAR_BINARY, {});
        process->waitForStarted();
        return process;
    }

    static bool Loaded(const QProcess& process, const QByteArray& library)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

private slots:
    void noDisplayEndsWithOneLine_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::newRow("the default platform") << Environment{};
        QTest::newRow("X asked for") << Environment{{"QT_QPA_PLATFORM", "xcb"}};
        QTest::newRow("an X display that is not there")
            << Environment{{"DISPLAY", runtime_.path() + "/nowhere:0"}};
        QTest::newRow("a Wayland session") << Environment{{"XDG_SESSION_TYPE", "wayland"}};
        QTest::newRow("no runtime folder named")
            << Environment{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", runtime_.path()}};
        QTest::newRow("Wayland, then X")
            << Environment{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"WAYLAND_DISPLAY", "nowhere"}};
    }

    void noDisplayEndsWithOneLine()
    {
        QFETCH(Environment, environment);
        auto start = Start(environment);
        QVERIFY(start->waitForFinished(10000));
        QCOMPARE(start->exitStatus(), QProcess::NormalExit);
        QCOMPARE(start->exitCode(), 1);
        const QByteArray error = start->readAllStandardError();
        QVERIFY2(error.endsWith('\n') && error.count('\n') == 1 && error.size() > 1,
                 error.constData());
        QCOMPARE(start->readAllStandardOutput(), QByteArray());
    }

    // A second start is silent even then: it ends before it looks for a display.
    void aSecondStartWithoutDisplayStaysSilent()
    {
        auto first = Start({{"QT_QPA_PLATFORM", "offscreen"}});
        // A sanitized build on a busy machine can take seconds to get there.
        QTRY_VERIFY_WITH_TIMEOUT(Loaded(*first, "libqoffscreen"), 30000);
        auto second = Start({});
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardError(), QByteArray());
        first->kill();
        first->waitForFinished(5000);
    }

    void anXServerIsUsed()
    {
        // Xvfb picks a free display and writes its number once it is ready.
        QProcess server;
        server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp"});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY(server.canReadLine());
        const QString display = ":" + QString::fromLatin1(server.readLine().trimmed());

        auto start = Start({{"DISPLAY", display}});
        QTRY_VERIFY_WITH_TIMEOUT(Loaded(*start, "libqxcb") || start->state() != QProcess::Running,
                                 30000);
        QVERIFY2(start->state() == QProcess::Running, start->readAllStandardError().constData());
        start->kill();
        start->waitForFinished(5000);
        server.terminate();
        server.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestWindowSystem)
#include "test_window_system.moc"
