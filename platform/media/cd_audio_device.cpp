// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/cd_audio_device.h"

#include "platform/base/errors.h"
#include "platform/media/cda_track.h"
#include "platform/media/sound_output.h"
#include "platform/media/tmsf_position.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr gint64 CdFrame = GST_SECOND / TmsfPosition::FramesPerSecond;

} // namespace

CdAudioDevice::CdAudioDevice(const DeviceSettings& settings) : PipelineDevice(settings, tfTMSF) {}

QString CdAudioDevice::Drive() const
{
    return Settings().cdDevice.isEmpty() ? QStringLiteral("/dev/cdrom") : Settings().cdDevice;
}

GstElement* CdAudioDevice::Build(const QString& fileName)
{
    firstTrack_ = CdaTrackOf(fileName);
    GstElement* pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
    // Each element goes into the pipeline as it is made, so that the
    // pipeline takes with it whatever was made before a failure.
    try {
        GstElement* source = AddElement(pipeline, MakeElement("cdiocddasrc"));
        g_object_set(source, "device", QFile::encodeName(Drive()).constData(), nullptr);
        // Continuous mode plays on from track to track to the end of the
        // disc, as a CD player does, and counts time over the whole disc.
        gst_util_set_object_arg(G_OBJECT(source), "mode", "continuous");
        if (!AddSoundOutput(pipeline, source, Settings().audioSink))
            RaiseMediaError(QStringLiteral("GStreamer cannot pass the CD's sound to the output"));
    } catch (...) {
        gst_object_unref(pipeline);
        throw;
    }
    return pipeline;
}

void CdAudioDevice::Ready()
{
    if (GstMessage* message = Pipeline().TakeToc()) {
        GstToc* toc = nullptr;
        gst_message_parse_toc(message, &toc, nullptr);
        for (GList* entry = gst_toc_get_entries(toc); entry; entry = entry->next) {
            Track track{};
            gst_toc_entry_get_start_stop_times(static_cast<GstTocEntry*>(entry->data), &track.start,
                                               &track.stop);
            tracks_ << track;
        }
        gst_toc_unref(toc);
        gst_message_unref(message);
    }
    if (tracks_.isEmpty())
        throw EMCIDeviceError(QStringLiteral("The disc has no audio tracks"));
    SetKnownLength(tracks_.last().stop);
    SeekNs(tracks_[qBound(1, firstTrack_, int(tracks_.size())) - 1].start);
}

bool CdAudioDevice::Speaks(TMPTimeFormats format) const
{
    return PipelineDevice::Speaks(format) || format == tfTMSF;
}

int CdAudioDevice::TrackAt(gint64 nanoseconds) const
{
    int track = 0;
    while (track + 1 < tracks_.size() && nanoseconds >= tracks_[track + 1].start)
        ++track;
    return track;
}

qint64 CdAudioDevice::ToUnits(gint64 nanoseconds) const
{
    if (TimeFormat() != tfTMSF)
        return PipelineDevice::ToUnits(nanoseconds);
    const int track = TrackAt(nanoseconds);
    return TmsfPosition::InTrack(track + 1, (nanoseconds - tracks_[track].start) / CdFrame).Pack();
}

gint64 CdAudioDevice::ToNanoseconds(qint64 units) const
{
    if (TimeFormat() != tfTMSF)
        return PipelineDevice::ToNanoseconds(units);
    const TmsfPosition position = TmsfPosition::Unpack(units);
    const int track = qBound(1, position.track, int(tracks_.size())) - 1;
    return tracks_[track].start + position.Frames() * CdFrame;
}

void CdAudioDevice::Previous()
{
    if (TimeFormat() != tfTMSF)
        return PipelineDevice::Previous();
    // Within a track's first second, "previous" means the track before it.
    const gint64 position = PositionNs();
    const int track = TrackAt(position);
    const bool firstSecond =
        (position - tracks_[track].start) / CdFrame < TmsfPosition::FramesPerSecond;
    SeekNs(tracks_[firstSecond && track > 0 ? track - 1 : track].start, true);
}

void CdAudioDevice::Next()
{
    if (TimeFormat() != tfTMSF)
        return PipelineDevice::Next();
    const int track = TrackAt(PositionNs());
    SeekNs(tracks_[qMin(track + 1, int(tracks_.size()) - 1)].start, true);
}

void CdAudioDevice::Play()
{
    ejected_ = false;
    PipelineDevice::Play();
}

TMPModes CdAudioDevice::Mode()
{
    return ejected_ ? mpOpen : PipelineDevice::Mode();
}

void CdAudioDevice::Eject()
{
    // The drive refuses to open while the CD source holds it, so the
    // pipeline lets go of it first and takes the disc up again on failure.
    const gint64 position = PositionNs();
    Pipeline().Shutdown();
    const int drive = open(QFile::encodeName(Drive()).constData(), O_RDONLY | O_NONBLOCK);
    const bool ejected = drive >= 0 && ioctl(drive, CDROMEJECT) == 0;
    const int error = errno;
    if (drive >= 0)
        close(drive);
    if (ejected) {
        ejected_ = true;
        return;
    }
    Pipeline().Pause();
    SeekNs(position);
    throw EMCIDeviceError(QStringLiteral("Cannot eject %1: %2")
                              .arg(Drive(), QString::fromLocal8Bit(strerror(error))));
}
