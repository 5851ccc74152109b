// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/midi_file.h"

#include <QString>

#include <gst/gst.h>

// A GStreamer source, floating, of the song's sound as FluidSynth's
// synthesizer and file player render it with the soundfont file: seekable,
// timed, ending where the song's last event sounds. Raises EMCIDeviceError
// when the soundfont cannot be read or the source cannot be made.
GstElement* MakeSynthesizerSource(MidiSong song, const QString& soundFont);
