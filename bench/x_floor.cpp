// SPDX-License-Identifier: GPL-3.0-or-later
// The X floor for the playback benchmark: the least a program with a window
// and the player's 10 ms monitor can cost on X. A bare playbin plays the file
// to the sink while, every 10 ms, the program pops its bus, asks the position
// and the length and draws "pos:len" with one XDrawImageString; no toolkit.
//
//   x_floor FILE [SINK]      (needs an X display; see peers/playback.sh)
#include <X11/Xlib.h>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <gst/gst.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    gst_init(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SINK]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_floor: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 400, 119, 0,
                            BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, 0x00ff00);
    XSetBackground(display, gc, BlackPixel(display, screen));

    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(argv[1], nullptr);
    const char* sink = argc > 2 ? argv[2] : "fakesink sync=true";
    g_object_set(playbin, "uri", uri, "audio-sink",
                 gst_parse_bin_from_description(sink, TRUE, nullptr), nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(playbin);
    gst_element_set_state(playbin, GST_STATE_PLAYING);

    const int tick = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every10Ms{{0, 10'000'000}, {0, 10'000'000}};
    timerfd_settime(tick, 0, &every10Ms, nullptr);
    pollfd watched[] = {{ConnectionNumber(display), POLLIN, 0}, {tick, POLLIN, 0}};
    for (bool playing = true; playing;) {
        XFlush(display);
        poll(watched, 2, -1);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if (!(watched[1].revents & POLLIN))
            continue;
        std::uint64_t expirations;
        if (read(tick, &expirations, sizeof expirations) < 0)
            continue;
        if (GstMessage* end =
                gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            gst_message_unref(end);
            playing = false;
        }
        gint64 position = 0;
        gint64 length = 0;
        gst_element_query_position(playbin, GST_FORMAT_TIME, &position);
        gst_element_query_duration(playbin, GST_FORMAT_TIME, &length);
        char text[64];
        std::snprintf(text, sizeof text, "%" PRId64 ":%" PRId64, position / GST_MSECOND,
                      length / GST_MSECOND);
        XDrawImageString(display, window, gc, 170, 70, text, int(std::strlen(text)));
    }
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(playbin);
    XCloseDisplay(display);
    return 0;
}
