// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// The track number of a CD track shortcut (".cda"): the track field of its
// RIFF "CDDA" header, 0 when the bytes are not such a header. A pure function
// over bytes.
int ParseCdaTrack(QByteArrayView bytes);

// The track a CD audio name stands for: the header's track when the file
// exists and has one, else the number in a name like "Track03.cda", else 1.
int CdaTrackOf(const QString& fileName);
