// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/device_table.h"

#include "platform/media/avi_video_device.h"
#include "platform/media/cd_audio_device.h"
#include "platform/media/mpeg_video_device.h"
#include "platform/media/sequencer_device.h"
#include "platform/media/wave_audio_device.h"

#include <QFileInfo>
#include <QHash>

// Picks the device class for a medium from the requested type and the file name, then builds it
// with the caller's settings. The file's contents are not looked at, so a misnamed file gets the
// device its extension calls for.
DeviceKind DeviceKindOf(const QString& fileName, TMPDeviceTypes type)
{
    if (type == dtCDAudio)
        return DeviceKind::CdAudio;
    // Built once, on first use. Keys must be lower case and without the dot to match the lowered
    // suffix.
    static const QHash<QString, DeviceKind> kinds{
        {QStringLiteral("mid"), DeviceKind::Sequencer},
        {QStringLiteral("rmi"), DeviceKind::Sequencer},
        {QStringLiteral("wav"), DeviceKind::WaveAudio},
        {QStringLiteral("avi"), DeviceKind::AviVideo},
        {QStringLiteral("mpg"), DeviceKind::MpegVideo},
        {QStringLiteral("mpeg"), DeviceKind::MpegVideo},
    };
    // Only the part after the last dot counts: "Song.MID" gives Sequencer, "clip.avi.bak" falls
    // back to MpegVideo.
    return kinds.value(QFileInfo(fileName).suffix().toLower(), DeviceKind::MpegVideo);
}

std::unique_ptr<MediaDevice> CreateDevice(const QString& fileName, TMPDeviceTypes type,
                                          const DeviceSettings& settings)
{
    switch (DeviceKindOf(fileName, type)) {
    case DeviceKind::Sequencer: return std::make_unique<SequencerDevice>(settings);
    case DeviceKind::WaveAudio: return std::make_unique<WaveAudioDevice>(settings);
    case DeviceKind::AviVideo: return std::make_unique<AviVideoDevice>(settings);
    case DeviceKind::CdAudio: return std::make_unique<CdAudioDevice>(settings);
    // Shares the return below, so a value outside the enum still yields a device.
    case DeviceKind::MpegVideo: break;
    }
    return std::make_unique<MpegVideoDevice>(settings);
}
