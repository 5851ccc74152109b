// SPDX-License-Identifier: GPL-3.0-or-later
// The soak: a play list of short files (wave audio and MIDI) played round and
// round with Repeat on, with Previous, Next, Stop and Play pressed at random in
// between, through both windows and the real player (fake sinks). It prints
// the resident memory and the open file descriptors over the first rounds of
// the list and over the last, and fails when memory grew by more than 1 MB or
// a single descriptor stayed open, when an error box showed, or when playing
// got stuck.
//
//   QT_QPA_PLATFORM=offscreen bench_soak [TRANSITIONS]     (default 2000)
#include "bench/measure.h"
#include "platform/controls/image_button.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/descriptors.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <unistd.h>

namespace {

struct Usage {
    long rssKb;
    int fds;
};

Usage Measure()
{
    // Freed memory that malloc still holds (a soundfont's worth below a
    // block still in use) is given back first: what is left is what the
    // program keeps.
    malloc_trim(0);
    return {ResidentKiB(), OpenDescriptors()};
}

// The least of a few rounds' figures: memory held for a moment (a soundfont
// not yet given back) lifts one round, what is kept lifts them all.
Usage Floor(const std::vector<Usage>& rounds)
{
    Usage floor = rounds.front();
    for (const Usage& round : rounds) {
        floor.rssKb = std::min(floor.rssKb, round.rssKb);
        floor.fds = std::min(floor.fds, round.fds);
    }
    return floor;
}

void Press(TImageButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

int main(int argc, char* argv[])
{
    // glibc keeps freed memory in a cache of every thread (GStreamer starts
    // threads for each medium) and in up to eight arenas a core; trimming
    // gives neither back, and both grow the resident memory for thousands of
    // tracks without the program keeping anything. They are tunables read
    // only as a program starts, so the soak starts itself again with one
    // arena and no thread caches, and its figures show what the program keeps.
    if (!qEnvironmentVariableIsSet("GLIBC_TUNABLES")) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=1:glibc.malloc.tcache_count=0", 1);
        execv("/proc/self/exe", argv);
        std::perror("bench_soak: cannot start again");
        return 2;
    }

    QApplication application(argc, argv);
    const int transitions = argc > 1 ? std::atoi(argv[1]) : 2000;
    constexpr int RoundsMeasured = 3;

    QTemporaryDir folder;
    QStringList entries;
    for (int i = 0; i < 3; ++i)
        entries << WriteWav(folder.path(), QStringLiteral("tone%1.wav").arg(i), {60, 8000, 1, 16});
    entries << WriteMidi(folder.path(), QStringLiteral("tune.mid"), 2, 30);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(QStringLiteral("fakesink sync=true"));
    form1.MediaPlayer1->SetVideoSink(QStringLiteral("fakesink sync=true"));
    form1.show();
    ErrorBoxes boxes;
    windows.WhenOpenFilesShows([&] { windows.form2.ListBox1->addItems(entries); }, mrOk);
    Press(form1.PlayListBtn);
    Press(form1.ContBtn);
    Press(form1.PlayBtn);

    std::mt19937 random(20250101);
    int done = 0;
    int lastTrack = form1.TrackNumber;
    // Measured each time the monitor goes from the last entry back to the
    // first, so that every figure sees the same: entry 1 just loaded, playing.
    std::vector<Usage> rounds;
    QDeadlineTimer stuck(10000);
    while (done < transitions || int(rounds.size()) < 2 * RoundsMeasured) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!boxes.texts.isEmpty()) {
            std::printf("FAIL: error box \"%s\" after %d transitions\n",
                        qPrintable(boxes.texts.first()), done);
            return 1;
        }
        if (stuck.hasExpired()) {
            std::printf("FAIL: stuck on entry %d after %d transitions\n", form1.TrackNumber, done);
            return 1;
        }
        // Stopped by a press: the user presses Play to go on.
        if (!form1.Timer1->isActive()) {
            Press(form1.PlayBtn);
            ++done;
            stuck.setRemainingTime(10000);
            continue;
        }
        if (form1.TrackNumber == lastTrack)
            continue;
        if (form1.TrackNumber < lastTrack)
            rounds.push_back(Measure());
        lastTrack = form1.TrackNumber;
        ++done;
        stuck.setRemainingTime(10000);
        // One entry in three ends early with a press of a transport button.
        if (random() % 3 == 0) {
            TImageButton* const buttons[] = {form1.PrevBtn, form1.NextBtn, form1.StopBtn,
                                             form1.PlayBtn};
            Press(buttons[random() % 4]);
            lastTrack = form1.TrackNumber;
            ++done;
        }
    }

    const Usage start = Floor({rounds.begin(), rounds.begin() + RoundsMeasured});
    const Usage end = Floor({rounds.end() - RoundsMeasured, rounds.end()});
    std::printf("start (rounds 1-%d): rss %ld kB, %d fds\n", RoundsMeasured, start.rssKb,
                start.fds);
    std::printf("end (last %d of %zu rounds, %d transitions): rss %ld kB, %d fds\n", RoundsMeasured,
                rounds.size(), done, end.rssKb, end.fds);
    const long grownKb = end.rssKb - start.rssKb;
    const int grownFds = end.fds - start.fds;
    std::printf("grown: rss %+ld kB, %+d fds\n", grownKb, grownFds);
    if (grownKb > 1024 || grownFds > 0) {
        std::printf("FAIL: the program keeps what it no longer needs\n");
        return 1;
    }
    return 0;
}
