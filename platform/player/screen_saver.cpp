// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/player/screen_saver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariantMap>

namespace {

const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");

QDBusMessage ScreenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

// The portal's inhibit flag for the session going idle, which is what
// starts the screen saver and blanks the screen.
constexpr uint InhibitIdle = 8;

} // namespace

void TScreenSaverInhibit::Hold(const QString& reason)
{
    if (Held())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QDBusReply<uint> reply = bus.call(ScreenSaverCall(QStringLiteral("Inhibit"))
                                            << QCoreApplication::applicationName() << reason);
    if (reply.isValid()) {
        cookie_ = reply.value();
        return;
    }
    // The window is not named: the portal then holds idle off for the
    // program as a whole, which is what a playing video wants.
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        Portal, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    inhibit << QString() << InhibitIdle << QVariantMap{{QStringLiteral("reason"), reason}};
    const QDBusReply<QDBusObjectPath> request = bus.call(inhibit);
    if (request.isValid())
        portalRequest_ = request.value().path();
}

void TScreenSaverInhibit::Release()
{
    // The answers carry nothing; waiting for them makes sure the desktop has
    // heard before the program goes on or ends.
    if (cookie_)
        QDBusConnection::sessionBus().call(ScreenSaverCall(QStringLiteral("UnInhibit"))
                                           << *cookie_);
    if (!portalRequest_.isEmpty())
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            Portal, portalRequest_, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Close")));
    cookie_.reset();
    portalRequest_.clear();
}
