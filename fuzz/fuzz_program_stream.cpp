// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged MPEG program streams and video elementary streams against the
// readers of their clocks and pictures: besides the sanitizers' findings, a
// length or start they answer must be one a player can count to, never
// negative but for "unknown".
#include "platform/media/program_stream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The whole file as both ends, and its two halves as the ends of a file
    // far larger, as the player reads a big one.
    const qsizetype half = bytes.size() / 2;
    for (const qint64 fileSize : {qint64(size), qint64(1) << 40}) {
        const QByteArrayView head = fileSize == qint64(size) ? bytes : bytes.first(half);
        const QByteArrayView tail = fileSize == qint64(size) ? bytes : bytes.sliced(half);
        if (ProgramStreamLength(head, tail, fileSize, 40'000'000) < -1
            || VideoStreamLength(head, tail, fileSize) < -1 || ProgramStreamStart(head) < -1)
            std::abort();
    }
    return 0;
}
