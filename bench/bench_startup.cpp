// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the time from starting a program to its first window being
// mapped, and its resident memory once idle, for the player, the floor (a
// bare Qt window with GStreamer initialised) and other players, alternated in
// one run. Each COMMAND is a program and its arguments, split on spaces.
//
//   bench_startup RUNS COMMAND...      (needs an X display; see peers/startup.sh)
#include "bench/measure.h"

#include <QProcess>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

struct Sample {
    double startMs;
    long rssKb;
};

Sample Measure(const char* command)
{
    const QStringList words = QProcess::splitCommand(QString::fromLocal8Bit(command));
    std::vector<QByteArray> arguments;
    for (const QString& word : words)
        arguments.push_back(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    // Other players talk on their output; the table is what this prints.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        qFatal("cannot start %s", command);
    // A program that ends without a window (another of its instances took
    // over, say) or shows none within 10 s counts as not started: -1.
    double startMs = -1;
    pollfd x{xcb_get_file_descriptor(connection), POLLIN, 0};
    bool running = true;
    while (startMs < 0 && running
           && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        poll(&x, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && startMs < 0)
                startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now()
                                                                    - start)
                              .count();
            free(event);
        }
        running = waitpid(pid, nullptr, WNOHANG) == 0;
    }
    xcb_disconnect(connection);
    if (!running)
        return {-1, -1};
    std::this_thread::sleep_for(std::chrono::seconds(1)); // idle
    const long rss = ResidentKiB(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return {startMs, rss};
}

template <class T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS COMMAND...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<Sample>> samples(argc - 2);
    for (int run = 0; run < runs; ++run)
        for (int p = 2; p < argc; ++p)
            samples[p - 2].push_back(Measure(argv[p]));
    std::printf("%-40s %14s %14s\n", "program", "start ms (med)", "idle RSS KiB");
    for (int p = 2; p < argc; ++p) {
        std::vector<double> ms;
        std::vector<long> kb;
        for (const Sample& s : samples[p - 2]) {
            if (s.startMs < 0)
                continue;
            ms.push_back(s.startMs);
            kb.push_back(s.rssKb);
        }
        if (ms.empty())
            std::printf("%-40s %14s %14s\n", argv[p], "-", "-");
        else
            std::printf("%-40s %14.1f %14ld   (%zu of %d started)\n", argv[p], Median(ms),
                        Median(kb), ms.size(), runs);
    }
}
