// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/media_device.h"

#include <memory>

// The kinds of media device, as the media control interface named them.
enum class DeviceKind { Sequencer, WaveAudio, AviVideo, MpegVideo, CdAudio };

// Which kind opens a medium: CD audio for dtCDAudio whatever the name, else
// the kind the file name's extension stands for, in any letter case; a name
// this table does not know goes to MPEG video, which plays whatever
// GStreamer can.
DeviceKind DeviceKindOf(const QString& fileName, TMPDeviceTypes type);

// A device of that kind, not yet open.
std::unique_ptr<MediaDevice> CreateDevice(const QString& fileName, TMPDeviceTypes type,
                                          const DeviceSettings& settings);
