// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged WAV headers against the header reader: besides the sanitizers'
// findings, a layout it answers must describe sample data that is really in
// the file, in whole blocks.
#include "platform/media/wav_header.h"

#include <cstdlib>

namespace {

void Check(QByteArrayView head, qint64 fileSize)
{
    const std::optional<WavLayout> layout = ParseWavHeader(head, fileSize);
    if (!layout)
        return;
    if (layout->channels <= 0 || layout->rate <= 0 || layout->blockAlign <= 0
        || layout->dataOffset < 12 || layout->dataBytes < 0
        || layout->dataOffset + layout->dataBytes > fileSize
        || layout->dataBytes % layout->blockAlign != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The whole file, and only its first bytes as a reader that reads a
    // header's worth first would see them.
    Check(bytes, qint64(size));
    Check(bytes.first(qMin<qsizetype>(bytes.size(), 64)), qint64(size));
    return 0;
}
