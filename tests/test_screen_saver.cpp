// SPDX-License-Identifier: GPL-3.0-or-later
// Holding off the screen saver while a video plays, on a bus of the test's
// own with the desktop's services played by this test: the screen saver's
// interface where the desktop has one, the desktop portal where it has not
// (sway and other Wayland desktops).

#include "platform/player/screen_saver.h"
#include "tests/fixtures/private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// What the desktop heard, by whichever service heard it.
struct Heard {
    QStringList calls;
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(Heard& heard) : heard_(heard) {}

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        heard_.calls << QStringLiteral("screen saver: inhibit %1, %2").arg(application, reason);
        return 7;
    }
    void UnInhibit(uint cookie)
    {
        heard_.calls << QStringLiteral("screen saver: uninhibit %1").arg(cookie);
    }

private:
    Heard& heard_;
};

// The portal's request object, which the inhibition lasts as long as.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    FakeRequest(Heard& heard, QObject* parent) : QObject(parent), heard_(heard) {}

public slots:
    void Close() { heard_.calls << QStringLiteral("portal: close"); }

private:
    Heard& heard_;
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    FakePortal(Heard& heard, QDBusConnection bus)
        : heard_(heard), bus_(bus), request_(new FakeRequest(heard, this))
    {
    }

public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options)
    {
        heard_.calls << QStringLiteral("portal: inhibit '%1' %2, %3")
                            .arg(window)
                            .arg(flags)
                            .arg(options.value(QStringLiteral("reason")).toString());
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t1");
        bus_.registerObject(path, request_, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }

private:
    Heard& heard_;
    QDBusConnection bus_;
    FakeRequest* request_; // a child, so it answers from the portal's thread
};

} // namespace

class TestScreenSaver : public QObject {
    Q_OBJECT
private slots:
    void heldThroughWhatTheDesktopOffers_data();
    void heldThroughWhatTheDesktopOffers();
};

void TestScreenSaver::heldThroughWhatTheDesktopOffers_data()
{
    QTest::addColumn<bool>("screenSaver");
    QTest::addColumn<bool>("portal");
    QTest::addColumn<QStringList>("heard");
    const QString inhibit = QStringLiteral("screen saver: inhibit tunovar, Playing a video");
    const QString uninhibit = QStringLiteral("screen saver: uninhibit 7");
    const QString portalInhibit = QStringLiteral("portal: inhibit '' 8, Playing a video");
    const QString portalClose = QStringLiteral("portal: close");
    QTest::newRow("screen saver") << true << false << QStringList{inhibit, uninhibit};
    QTest::newRow("both: the screen saver's own")
        << true << true << QStringList{inhibit, uninhibit};
    QTest::newRow("portal alone, as on sway")
        << false << true << QStringList{portalInhibit, portalClose};
    QTest::newRow("neither") << false << false << QStringList();
}

void TestScreenSaver::heldThroughWhatTheDesktopOffers()
{
    QFETCH(bool, screenSaver);
    QFETCH(bool, portal);
    QFETCH(QStringList, heard);
    // The desktop answers from a thread of its own, since the inhibition
    // waits for its answers.
    Heard desktopHeard;
    QThread desktop;
    QDBusConnection bus = QDBusConnection::connectToBus(
        QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("desktop"));
    auto fakeScreenSaver = std::make_unique<FakeScreenSaver>(desktopHeard);
    auto fakePortal = std::make_unique<FakePortal>(desktopHeard, bus);
    fakeScreenSaver->moveToThread(&desktop);
    fakePortal->moveToThread(&desktop);
    desktop.start();
    if (screenSaver) {
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                   fakeScreenSaver.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    if (portal) {
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   fakePortal.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    {
        TScreenSaverInhibit inhibit;
        inhibit.Hold(QStringLiteral("Playing a video"));
        QCOMPARE(inhibit.Held(), !heard.isEmpty());
        // Held once, however often the video starts again.
        inhibit.Hold(QStringLiteral("Playing a video"));
        inhibit.Release();
        QVERIFY(!inhibit.Held());
        inhibit.Release();
    }
    desktop.quit();
    desktop.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    QCOMPARE(desktopHeard.calls, heard);
}

int main(int argc, char* argv[])
{
    // The program's session bus is the test's before anything asks for it.
    PrivateBus bus;
    if (bus.Address().isEmpty())
        qFatal("dbus-daemon did not start");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toLocal8Bit());
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tunovar"));
    TestScreenSaver test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen_saver.moc"
