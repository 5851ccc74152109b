// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged CD track shortcuts against the ".cda" header reader: a track
// number is 0 (no header) or a 16-bit field.
#include "platform/media/cda_track.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int track =
        ParseCdaTrack(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (track < 0 || track > 0xffff)
        std::abort();
    return 0;
}
