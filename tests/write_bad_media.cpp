// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the bad-media corpus into the folder given, for the fuzz targets'
// seeds and for trying files on the program by hand.
#include "tests/fixtures/bad_media.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2 || !QDir().mkpath(argv[1])) {
        std::fprintf(stderr, "usage: write_bad_media FOLDER\n");
        return 2;
    }
    const QList<BadMedia> corpus = WriteBadMedia(QString::fromLocal8Bit(argv[1]));
    std::printf("%lld files of bad media in %s\n", qlonglong(corpus.size()), argv[1]);
    return 0;
}
