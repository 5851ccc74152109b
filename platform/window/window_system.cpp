// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/window_system.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The platforms Qt tries, in order, as it chooses them: the environment's
// choice, or else the session's kind, with X as this build's default.
QList<QByteArray> Platforms()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen.split(';');
    const bool gnome = qgetenv("XDG_CURRENT_DESKTOP").toLower().contains("gnome")
                       || qgetenv("XDG_SESSION_DESKTOP").toLower().contains("gnome");
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" && !gnome)
        return {"wayland", "xcb"};
    return {"xcb"};
}

// Where libwayland looks for the compositor: a socket handed down, or one
// named by WAYLAND_DISPLAY (wayland-0 by default) in the runtime folder.
QString WaylandProblem()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {};
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!name.startsWith('/') && runtime.isEmpty())
        return QStringLiteral("no Wayland display (XDG_RUNTIME_DIR is not set)");
    const QByteArray path = name.startsWith('/') ? name : runtime + '/' + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool reached = false;
    if (size_t(path.size()) < sizeof address.sun_path) {
        qstrcpy(address.sun_path, path.constData());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        reached =
            fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
    }
    if (reached)
        return {};
    return QStringLiteral("cannot connect to the Wayland display \"%1\"")
        .arg(QString::fromLocal8Bit(path));
}

} // namespace

QString TWindowSystemCheck::XProblem()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("no X display (DISPLAY is not set)");
    if (!x_)
        x_ = xcb_connect(display.constData(), nullptr);
    if (!xcb_connection_has_error(x_))
        return {};
    return QStringLiteral("cannot connect to the X display \"%1\"")
        .arg(QString::fromLocal8Bit(display));
}

TWindowSystemCheck::TWindowSystemCheck()
{
    QStringList problems;
    for (const QByteArray& platform : Platforms()) {
        // A platform may carry options after a colon.
        const QByteArray name = platform.split(':').first().trimmed();
        if (name.isEmpty())
            continue;
        QString problem;
        if (name == "xcb")
            problem = XProblem();
        else if (name.startsWith("wayland"))
            problem = WaylandProblem();
        if (problem.isEmpty())
            return;
        problems << problem;
    }
    problem_ = QStringLiteral("cannot show a window: %1").arg(problems.join(QStringLiteral("; ")));
}

TWindowSystemCheck::~TWindowSystemCheck()
{
    // xcb gives an object to disconnect even for a connection that failed.
    if (x_)
        xcb_disconnect(x_);
}
