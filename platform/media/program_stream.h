// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// The length in nanoseconds of an MPEG program stream of `fileSize` bytes,
// read from its clock near its start (`head`, its first bytes, or all of
// them) and near its end (`tail`, its last bytes): from the first
// presentation time stamp to the last, plus `lastFrameNs`, the time the last
// picture shows. A file whose clock starts anew somewhere (clips joined end
// to end) is reckoned from its size at the rate its first clip runs at. -1
// when the bytes hold no time stamps.
// A pure function over bytes, so that damaged streams can be thrown at it
// freely.
qint64 ProgramStreamLength(QByteArrayView head, QByteArrayView tail, qint64 fileSize,
                           qint64 lastFrameNs);

// How long after its clock starts (the system clock of its first pack) an
// MPEG program stream presents its first picture or sound, in nanoseconds,
// read from its first bytes `head`: GStreamer counts a program stream's time
// from that clock. -1 when the bytes hold no pack or no time stamp.
qint64 ProgramStreamStart(QByteArrayView head);

// The length in nanoseconds of an MPEG-1 or MPEG-2 video elementary stream
// (pictures without packs) of `fileSize` bytes, read as ProgramStreamLength
// reads a program stream: the pictures counted in a file read whole, else the
// time codes of its first and last group of pictures and the pictures after
// the last, at the frame rate its sequence header gives. -1 when the bytes
// are no such stream or its time codes cannot be trusted (they go back,
// or skip more than the file's size can hold).
qint64 VideoStreamLength(QByteArrayView head, QByteArrayView tail, qint64 fileSize);
