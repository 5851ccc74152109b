// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <optional>

// What the player needs of a WAV file to count its position in bytes of
// sample data: the sample layout and how much sample data is really there.
struct WavLayout {
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0; // whole blocks present in the file, whatever the header claims
    // The samples are integers or floating point as they stand, which
    // GStreamer's WAV parser hands on as they are: no decoder is needed.
    bool plainSamples = false;
};

// Reads a WAV file's RIFF header from its first bytes, `fileSize` being the
// whole file's size. Nothing is empty when the bytes are not a WAV file with
// a sensible format chunk and a data chunk. A pure function over bytes, so
// that damaged headers can be thrown at it freely.
std::optional<WavLayout> ParseWavHeader(QByteArrayView head, qint64 fileSize);
