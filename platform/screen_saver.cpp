/*
 * Keeps the desktop's screen saver away over the session bus: Hold trades the program's name and a
 * reason for a cookie, and Release hands that cookie back.
 */
#include "platform/screen_saver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

QDBusMessage ScreenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

} // namespace

void TScreenSaverInhibit::Hold(const QString& reason)
{
    // A second Hold would overwrite the first cookie, and the inhibition it stands for could then
    // no longer be ended from here.
    if (cookie_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QDBusReply<uint> reply = bus.call(ScreenSaverCall(QStringLiteral("Inhibit"))
                                            << QCoreApplication::applicationName() << reason);
    // An error reply leaves no cookie, so a later Hold asks again.
    if (reply.isValid())
        cookie_ = reply.value();
}

void TScreenSaverInhibit::Release()
{
    if (!cookie_)
        return;
    // The answer carries nothing; waiting for it makes sure the screen saver
    // has heard before the program goes on or ends.
    QDBusConnection::sessionBus().call(ScreenSaverCall(QStringLiteral("UnInhibit")) << *cookie_);
    cookie_.reset();
}
