// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/pipeline_device.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/media/video_output.h"

PipelineDevice::PipelineDevice(const DeviceSettings& settings, TMPTimeFormats format)
    : settings_(settings), format_(format)
{
    InitGStreamer();
}

PipelineDevice::~PipelineDevice()
{
    // GStreamer's threads call the device back, and through it its pipeline,
    // until the pipeline is down: the pipeline must be there while it goes
    // down, not only once reset() has let go of it.
    if (pipeline_)
        pipeline_->Close();
    pipeline_.reset(); // no frame arrives after this
    if (videoOutput_)
        videoOutput_->Withdraw(showing_);
}

void PipelineDevice::Refresh()
{
    if (turn_.Stale(TurnCache::Bus))
        pipeline_->Drain();
}

void PipelineDevice::Open(const QString& fileName)
{
    OpenAhead(fileName);
    TakeTurn();
}

bool PipelineDevice::OpenAhead(const QString& fileName)
{
    fileName_ = AbsoluteFileName(fileName);
    fileSize_ = RegularFileSize(fileName_);
    // A pipeline is built only with room for its files, and the medium is
    // kept only when it left room for the next steps of playing.
    if (const QString shortage = DescriptorShortage(); !shortage.isEmpty())
        throw EMCIDeviceError(shortage);
    pipeline_ = std::make_unique<MediaPipeline>(Build(fileName));
    pipeline_->StartPause();
    return true;
}

void PipelineDevice::GetReady()
{
    pipeline_->Pause();
    video_ = ProbeVideoStream(pipeline_->Element());
    Ready();
    if (const QString shortage = DescriptorShortage(); !shortage.isEmpty())
        throw EMCIDeviceError(shortage);
    if (LengthNs() <= 0)
        throw EMCIDeviceError(QStringLiteral("The medium holds nothing to play"));
}

void PipelineDevice::GetReadyAhead()
{
    if (readyAhead_ || failedAhead_ || !pipeline_->Prerolled())
        return;
    try {
        GetReady();
        readyAhead_ = true;
    } catch (const EPlatformError&) {
        failedAhead_ = std::current_exception();
    }
}

void PipelineDevice::TakeTurn()
{
    if (failedAhead_)
        std::rethrow_exception(failedAhead_);
    if (!readyAhead_)
        GetReady();
    pipeline_->JoinSoundOutput();
    if (!video_.present || !settings_.videoSink.isEmpty() || !settings_.videoOutput)
        return;
    videoOutput_ = settings_.videoOutput;
    GstElement* sink = nullptr;
    g_object_get(pipeline_->Element(), "video-sink", &sink, nullptr);
    showing_ = videoOutput_->ShowFramesOf(sink);
    gst_object_unref(sink);
}

gint64 PipelineDevice::StepLength() const
{
    if (video_.rateNumerator == 0)
        return GST_SECOND;
    return gst_util_uint64_scale_round(GST_SECOND, video_.rateDenominator, video_.rateNumerator);
}

void PipelineDevice::Play()
{
    turn_.Forget();
    paused_ = false;
    pipeline_->Play();
    if (videoOutput_)
        videoOutput_->ShowPlaying(fileName_);
}

void PipelineDevice::Pause()
{
    turn_.Forget();
    pipeline_->Pause();
    paused_ = true;
    if (videoOutput_)
        videoOutput_->ShowResting();
}

void PipelineDevice::Stop()
{
    turn_.Forget();
    pipeline_->Pause();
    paused_ = false;
    if (videoOutput_)
        videoOutput_->ShowResting();
}

void PipelineDevice::Seek(qint64 position)
{
    SeekNs(ToNanoseconds(position));
}

void PipelineDevice::SeekNs(gint64 nanoseconds, bool keepPlaying)
{
    turn_.Forget();
    const gint64 length = LengthNs();
    const bool playing = keepPlaying && pipeline_->Playing() && !pipeline_->Ended();
    if (!playing)
        Stop();
    nanoseconds = qBound<gint64>(0, nanoseconds, length);
    if (nanoseconds == length) {
        // GStreamer has no position at the very end of every medium; the end
        // is where the medium stands when it has played out.
        pipeline_->SetEnded();
        return;
    }
    pipeline_->Seek(mediumStart_ + nanoseconds, mediumEnd_);
    lastPosition_ = nanoseconds;
}

void PipelineDevice::Step(int direction)
{
    SeekNs(PositionNs() + direction * StepLength());
}

void PipelineDevice::Eject()
{
    throw EMCIDeviceError(QStringLiteral("The device cannot eject"));
}

TMPModes PipelineDevice::Mode()
{
    Refresh();
    if (StoppedByItself())
        return mpStopped;
    if (pipeline_->Playing())
        return mpPlaying;
    return paused_ ? mpPaused : mpStopped;
}

bool PipelineDevice::StoppedByItself() const
{
    return !pipeline_->Failure().isEmpty() || pipeline_->Ended();
}

void PipelineDevice::UpdateVideoWindow()
{
    Refresh();
    if (videoOutput_ && StoppedByItself())
        videoOutput_->ShowResting();
}

QString PipelineDevice::Failure()
{
    Refresh();
    // GStreamer reads a file that is cut short or removed while it plays as
    // far as it goes and calls that the end; the user should hear why.
    if (pipeline_->Failure().isEmpty() && pipeline_->Ended() && fileSize_ >= 0) {
        const qint64 size = RegularFileSize(fileName_);
        if (size < 0)
            return QStringLiteral("\"%1\" was removed while it played")
                .arg(ShownFileName(fileName_));
        if (size < fileSize_)
            return QStringLiteral("\"%1\" was cut short while it played")
                .arg(ShownFileName(fileName_));
    }
    return pipeline_->Failure();
}

void PipelineDevice::AskPosition()
{
    if (!turn_.Stale(TurnCache::Position))
        return;
    if (const gint64 position = pipeline_->Position(); position >= 0) {
        // Between two seeks a medium only plays on. For some milliseconds
        // after a pause is let go, the pulse sink's clock may stand behind
        // the moment it paused, and GStreamer answers the segment's start:
        // the displays showed 0 % for a tick in the middle of the medium.
        lastPosition_ = qMax(lastPosition_, position - mediumStart_);
        // A position past GStreamer's duration shows that it guessed the
        // length short; the medium is at least this long.
        knownLength_ = qMax(knownLength_, lastPosition_);
    }
}

gint64 PipelineDevice::PositionNs()
{
    Refresh();
    if (pipeline_->Ended())
        return LengthNs();
    AskPosition();
    return qMin(lastPosition_, LengthNs());
}

gint64 PipelineDevice::LengthNs()
{
    Refresh();
    if (streamLength_ > 0)
        return streamLength_;
    // The length asked before the position in the same turn is as long as
    // the position then told: the position never runs past it.
    AskPosition();
    return qMax(pipeline_->Duration(), knownLength_);
}

qint64 PipelineDevice::Position()
{
    // At the end the position is the length exactly, whatever rounding the
    // unit brings, so that Play knows to start again from the beginning.
    const gint64 position = PositionNs();
    return position >= LengthNs() ? Length() : ToUnits(position);
}

qint64 PipelineDevice::Length()
{
    return ToUnits(LengthNs());
}

bool PipelineDevice::SetTimeFormat(TMPTimeFormats format)
{
    if (!Speaks(format))
        return false;
    format_ = format;
    return true;
}

qint64 PipelineDevice::ToUnits(gint64 nanoseconds) const
{
    return nanoseconds / GST_MSECOND;
}

gint64 PipelineDevice::ToNanoseconds(qint64 units) const
{
    return units * GST_MSECOND;
}
