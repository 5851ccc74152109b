#pragma once

#include "platform/media/media_player.h"

// The device for a medium: CD audio for dtCDAudio, else the kind its file
// name's extension names.
std::unique_ptr<MediaDevice> CreateDevice(const QString& fileName, TMPDeviceTypes type,
                                          const DeviceSettings& settings);
