// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/cda_track.h"

#include "platform/base/file_name.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

int ParseCdaTrack(QByteArrayView bytes)
{
    // RIFF, size, "CDDA", "fmt ", 24, then version and track, 16 bits each.
    if (bytes.size() < 24 || bytes.first(4) != "RIFF" || bytes.sliced(8, 4) != "CDDA"
        || bytes.sliced(12, 4) != "fmt ")
        return 0;
    return qFromLittleEndian<quint16>(bytes.data() + 22);
}

int CdaTrackOf(const QString& fileName)
{
    // Only a regular file is read: a named pipe would block the caller.
    if (QFile file; OpenRegularFile(file, fileName)) {
        if (const int track = ParseCdaTrack(file.read(44)); track > 0)
            return track;
    }
    static const QRegularExpression numbered(QStringLiteral("(\\d+)\\.cda$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match =
        numbered.match(QFileInfo(ShownFileName(fileName)).fileName());
    const int track = match.hasMatch() ? match.captured(1).toInt() : 0;
    return track > 0 ? track : 1;
}
