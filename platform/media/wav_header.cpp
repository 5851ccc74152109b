// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/wav_header.h"

#include <QtEndian>

namespace {

quint32 U32(QByteArrayView bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

quint16 U16(QByteArrayView bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

} // namespace

std::optional<WavLayout> ParseWavHeader(QByteArrayView head, qint64 fileSize)
{
    if (head.size() < 12 || head.first(4) != "RIFF" || head.sliced(8, 4) != "WAVE")
        return std::nullopt;
    WavLayout layout;
    bool haveFormat = false;
    // Chunks follow each other, each padded to an even size; walk them until
    // the data chunk, trusting no size beyond the bytes at hand.
    for (qint64 at = 12; at + 8 <= head.size();) {
        const QByteArrayView id = head.sliced(at, 4);
        const qint64 size = U32(head, at + 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > head.size())
                return std::nullopt;
            // WAVE_FORMAT_PCM and _IEEE_FLOAT, also as the subformat of
            // WAVE_FORMAT_EXTENSIBLE, whose GUID starts with the same code.
            quint16 tag = U16(head, body);
            if (tag == 0xfffe && size >= 40 && body + 40 <= head.size())
                tag = U16(head, body + 24);
            layout.plainSamples = tag == 1 || tag == 3;
            layout.channels = U16(head, body + 2);
            layout.rate = int(qMin<quint32>(U32(head, body + 4), INT_MAX));
            layout.blockAlign = U16(head, body + 12);
            haveFormat = layout.channels > 0 && layout.rate > 0 && layout.blockAlign > 0;
            if (!haveFormat)
                return std::nullopt;
        } else if (id == "data") {
            if (!haveFormat)
                return std::nullopt;
            // A writer that streams a WAV leaves the size 0, and GStreamer
            // then plays to the end of the file: the count goes as far.
            const qint64 claimed = size == 0 ? fileSize - body : size;
            const qint64 present = qMax<qint64>(0, qMin(claimed, fileSize - body));
            layout.dataOffset = body;
            layout.dataBytes = present - present % layout.blockAlign;
            return layout;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}
