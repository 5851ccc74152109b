// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <gst/gst.h>

// The end of a pipeline that plays raw sound, and its sink's stream on the
// sound server kept from one medium to the next. PipeWire's pulse server
// takes 25 ms to make a stream, and a play list waited for that between
// every two entries; a stream that has played keeps its time right, so the
// next medium can play on in it.

// The sound converted and resampled to what the sink takes, as playbin's own
// end does, and the sink the description names, or the system's own for an
// empty one. The sink is the one kept from a pipeline that went down in this
// turn of the event loop when that was made from the same description; its
// stream plays on unless this medium's sound has another format. Each
// element goes into the pipeline as it is made, so that the pipeline takes
// with it whatever was made before a failure; the chain is linked to `from`,
// false when it cannot be. Raises EMCIDeviceError as MakeSink does.
bool AddSoundOutput(GstElement* pipeline, GstElement* from, const QString& sinkDescription);

// playbin's sound sink: the sound converted and resampled as in
// AddSoundOutput, held back at its entrance, in a place where the sink the
// description names comes at FillSoundOutputPlace. Till then the medium
// stands ready without a stream on the sound server, so that it can be
// opened ahead of its turn: a stream made then, corked for as long as the
// medium before plays on, would have to be made anew at Play.
GstElement* MakeSoundOutputPlace(const QString& sinkDescription);

// Puts a new sink into the pipeline's place for it (MakeSoundOutputPlace)
// and lets the sound on to it. The sink is held (HeldSoundOutput) and waits
// for its first samples. False, and nothing done, when the pipeline has no
// place or it was filled. Raises EMCIDeviceError as MakeSink does.
bool FillSoundOutputPlace(GstElement* pipeline);

// Takes the sink out of a pipeline that has played and goes down for good,
// and then brings the pipeline to NULL. The sink waits, paused, for the next
// AddSoundOutput or FillSoundOutputPlace of this turn of the event loop and
// is let go at its end.
void KeepSoundOutput(GstElement* pipeline);

// The sink that AddSoundOutput kept or FillSoundOutputPlace made for the
// pipeline, as long as it is
// held out of the pipeline's state changes: on their way up from NULL they
// would take it through READY, which ends its stream. With a reference of the
// caller's; null when there is none.
GstElement* HeldSoundOutput(GstElement* pipeline);
