// SPDX-License-Identifier: GPL-3.0-or-later
// The file list on a folder of many matching files: reading it, and Add All
// from it, side by side with `ls -f | sort -f` on the same folder, alternated
// in one run; medians of the runs.
//
//   bench_open_files_list FOLDER [RUNS]      (see open_files.sh)
#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/files/file_list_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Milliseconds, including the events the step leaves for the window.
double Time(const std::function<void()>& step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    QTemporaryDir elsewhere;
    TForm1 form1;
    TForm2 form2(form1);
    form2.EnterPlayListMode();
    form2.show();
    QCoreApplication::processEvents();

    std::vector<double> lsSort, reading, addAll;
    for (int run = 0; run < runs; ++run) {
        lsSort.push_back(Time([&] {
            QProcess::execute("/bin/sh", {"-c", "ls -f \"$0\" | sort -f >/dev/null", folder});
        }));
        form2.FileListBox1->SetDirectory(elsewhere.path());
        reading.push_back(Time([&] { form2.FileListBox1->SetDirectory(folder); }));
        addAll.push_back(Time([&] { form2.AddAll1Click(); }));
    }
    const double floor = Median(lsSort);
    std::printf("files listed:          %d (play list %d)\n", form2.FileListBox1->count(),
                form2.ListBox1->count());
    std::printf("ls -f | sort -f:       %8.1f ms\n", floor);
    std::printf("file list reading:     %8.1f ms  (%.2f x)\n", Median(reading),
                Median(reading) / floor);
    std::printf("Add All:               %8.1f ms  (%.2f x)\n", Median(addAll),
                Median(addAll) / floor);
    return 0;
}
