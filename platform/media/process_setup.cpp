// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/process_setup.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

void OpenStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one, those below it being open.
        if (const int opened = open("/dev/null", O_RDWR); opened >= 0 && opened != fd)
            close(opened);
    }
}

void SetUpMediaProcess()
{
    // FluidSynth shares the loading of a soundfont among OpenMP's threads,
    // which by default then spin in wait of more work: about 0.3 s of CPU for
    // every MIDI file opened on a machine of 15 cores, more than ten seconds
    // of its music cost to play. Passive threads sleep at once; the loading
    // takes no longer. The library reads the setting as it loads, and
    // setting the environment is safe only while no other thread reads it.
    // A user's own choice stands.
    if (!qEnvironmentVariableIsSet("OMP_WAIT_POLICY"))
        qputenv("OMP_WAIT_POLICY", QByteArrayLiteral("passive"));
}

QString RaiseFileLimit()
{
    // The program shows its windows with about a dozen files open and plays
    // with a few more; this leaves room for the folder tree's watches, the
    // sound server and a plug-in or two, several times over.
    constexpr rlim_t Needed = 64;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return {};
    // Qt, GLib, GStreamer, the sound server's and the X server's client
    // libraries wait on files with poll(), not with select(), which cannot
    // take numbers from 1024 on: the whole hard limit can be used.
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur >= Needed)
        return {};
    return QStringLiteral("the system allows only %1 open files (ulimit -n), and the player "
                          "needs %2")
        .arg(limit.rlim_cur)
        .arg(Needed);
}
