// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree opening a folder of many files and sub-folders: the
// longest time the window does not answer, measured as the largest gap
// between the ticks of a 1 ms timer, from the click that opens the folder
// until its sub-folders are shown and scrolled through; then the same for a
// tree over QFileSystemModel, for comparison.
//
//   bench_open_files_tree PARENT NAME      (see open_files.sh)
#include "platform/files/system_tree_model.h"
#include "platform/files/system_tree_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until done() holds and a further settle time has
// passed, and answers the largest gap between timer ticks and when done()
// first held, both in milliseconds.
struct Stall {
    double worstMs;
    double doneMs;
};
Stall Measure(const std::function<void()>& start, const std::function<bool()>& done,
              const std::function<void()>& afterDone)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start();
    clock.start();
    start();
    double doneMs = -1;
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (doneMs < 0 && done()) {
            doneMs = clock.nsecsElapsed() / 1e6;
            afterDone();
        }
        if (doneMs >= 0 && clock.elapsed() > doneMs + 500)
            break;
    }
    return {worst / 1e6, doneMs};
}

QModelIndex Child(const QAbstractItemModel* model, const QModelIndex& parent, const QString& name)
{
    for (int row = 0; row < model->rowCount(parent); ++row)
        if (model->index(row, 0, parent).data().toString() == name)
            return model->index(row, 0, parent);
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PARENT NAME\n", argv[0]);
        return 2;
    }
    // The tree's home item is the parent of the folder to open.
    qputenv("HOME", argv[1]);
    QApplication application(argc, argv);
    const QString name = QString::fromLocal8Bit(argv[2]);

    TSystemTreeView tree(nullptr);
    tree.resize(209, 220);
    tree.show();
    TSystemTreeModel* model = tree.Model();
    const QModelIndex home = model->index(0, 0, model->Desktop());
    tree.expand(home);
    while (!Child(model, home, name).isValid())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const QModelIndex folder = Child(model, home, name);

    const Stall ours = Measure(
        [&] {
            tree.Select(folder);
            tree.expand(folder);
        },
        [&] { return model->rowCount(folder) > 0; }, [&] { tree.scrollToBottom(); });
    std::printf("our tree:            %d sub-folders shown after %.1f ms; longest stall %.1f ms\n",
                model->rowCount(folder), ours.doneMs, ours.worstMs);

    QFileSystemModel files;
    files.setFilter(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    QTreeView plain;
    plain.setModel(&files);
    plain.resize(209, 220);
    plain.show();
    const QString path = QString::fromLocal8Bit(argv[1]) + '/' + name;
    const Stall theirs = Measure(
        [&] {
            files.setRootPath(path);
            plain.setRootIndex(files.index(path));
        },
        [&] { return files.rowCount(files.index(path)) >= model->rowCount(folder); },
        [&] { plain.scrollToBottom(); });
    std::printf("QFileSystemModel:    %d sub-folders shown after %.1f ms; longest stall %.1f ms\n",
                files.rowCount(files.index(path)), theirs.doneMs, theirs.worstMs);
    return 0;
}
