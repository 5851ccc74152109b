// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/taskbar.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// Adds or removes a window's skip-taskbar state through xcb, on the connection Qt already holds.
// Atom waits for the server to turn a name into its number and yields XCB_ATOM_NONE when no reply
// comes. SetSkipTaskbar looks up both atoms, then edits the property of a hidden window or sends a
// request about a visible one.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns an xcb reply; free also accepts the null of a failed one.
    free(reply);
    return atom;
}

} // namespace

bool SetSkipTaskbar(QWidget* window, bool skip)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    window->winId(); // the native window must exist before it is mapped
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");

    if (!window->windowHandle()->isVisible()) {
        // Before mapping, the window manager reads the property itself.
        if (skip)
            xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                                &skipTaskbar);
        else
            xcb_delete_property(connection, id, state);
    } else {
        // A mapped window asks the window manager to change its state.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
        event.data.data32[1] = skipTaskbar;
        event.data.data32[3] = 1; // sent by a normal application
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // The window manager listens for these events on the root window, so the message goes
        // there and names its window inside.
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    // xcb only queues requests, and no reply is awaited here that would push them out.
    xcb_flush(connection);
    // True means the request was sent, not that the window manager followed it.
    return true;
}
