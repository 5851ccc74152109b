// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/player/media_player.h"

#include "platform/base/errors.h"
#include "platform/media/device_table.h"
#include "platform/player/video_window.h"
#include "platform/window/application.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent), factory_(CreateDevice), videoWindow_(new TVideoWindow(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The window's one focusable control: the screen reader's only way to
    // learn what its keys do.
    setAccessibleName(QStringLiteral("Player"));
    setAccessibleDescription(
        QStringLiteral("Space runs the selected command, at first Play. Left and Right select "
                       "Play, Pause, Stop, Next, Previous, Step, Back, Record or Eject."));
    settings_.videoOutput = videoWindow_;
    // Closing the video window stops the video where it is, as a pause: the
    // device stays open and the next Play goes on, and the monitor, which
    // takes a stopped medium for one that has ended, does not move on.
    connect(videoWindow_, &TVideoWindow::Closed, this, [this] {
        if (device_ && device_->Mode() == mpPlaying)
            TApplication::Guard([this] { device_->Pause(); });
    });
}

TMediaPlayer::~TMediaPlayer() = default;

MediaDevice& TMediaPlayer::OpenedDevice()
{
    if (!device_)
        throw EMCIDeviceError(QStringLiteral("No MCI device open"));
    // A medium that failed while playing is told once, at the next command,
    // and leaves the player closed, so that nothing asks it again and again.
    if (const QString failure = device_->Failure(); !failure.isEmpty()) {
        Close();
        throw EMCIDeviceError(failure);
    }
    return *device_;
}

bool TMediaPlayer::AheadMedium::Holds(const QString& name, TMPDeviceTypes deviceType) const
{
    if (name != fileName || deviceType != type)
        return false;
    const QFileInfo now(name);
    return now.exists() && now.size() == file.size() && now.lastModified() == file.lastModified();
}

void TMediaPlayer::Open()
{
    Close();
    AheadMedium ahead = std::exchange(ahead_, {});
    std::unique_ptr<MediaDevice> device;
    if (ahead.device && ahead.Holds(fileName_, deviceType_)) {
        device = std::move(ahead.device);
        device->TakeTurn();
    } else {
        ahead = {}; // let go first: the new medium may need its open files
        device = factory_(fileName_, deviceType_, settings_);
        device->Open(fileName_);
    }
    device_ = std::move(device);
    emit Opened(LengthMilliseconds());
}

void TMediaPlayer::OpenAhead(const QString& fileName)
{
    if (ahead_.fileName == fileName && ahead_.type == deviceType_) {
        if (ahead_.device)
            ahead_.device->GetReadyAhead();
        return;
    }
    ahead_ = {};
    ahead_.fileName = fileName;
    ahead_.type = deviceType_;
    const DeviceKind kind = DeviceKindOf(fileName, deviceType_);
    if (kind != DeviceKind::AviVideo && kind != DeviceKind::MpegVideo)
        return;
    ahead_.file = QFileInfo(fileName);
    ahead_.file.stat(); // QFileInfo asks the file system only when asked, then keeps what it said
    std::unique_ptr<MediaDevice> device = factory_(fileName, deviceType_, settings_);
    try {
        if (device->OpenAhead(fileName))
            ahead_.device = std::move(device);
    } catch (const EPlatformError&) {
        // Open tells it, should the medium still fail when its turn comes:
        // it may have failed only for want of what the one playing holds.
    }
}

void TMediaPlayer::Close()
{
    if (ahead_.device && device_ && device_->Mode() != mpPlaying) {
        ended_ = std::move(device_);
        QTimer::singleShot(0, this, [this] { ended_.reset(); });
    }
    device_.reset();
}

void TMediaPlayer::Play()
{
    MediaDevice& device = OpenedDevice();
    const bool atEnd = device.Position() == device.Length();
    if (atEnd)
        device.Seek(0);
    device.Play();
    if (atEnd)
        emit Moved();
}

void TMediaPlayer::Pause()
{
    MediaDevice& device = OpenedDevice();
    if (device.Mode() == mpPaused)
        device.Play();
    else
        device.Pause();
}

void TMediaPlayer::Stop()
{
    OpenedDevice().Stop();
}
void TMediaPlayer::Previous()
{
    OpenedDevice().Previous();
    emit Moved();
}
void TMediaPlayer::Next()
{
    OpenedDevice().Next();
    emit Moved();
}
void TMediaPlayer::Rewind()
{
    OpenedDevice().Seek(0);
    emit Moved();
}
void TMediaPlayer::Step()
{
    OpenedDevice().Step(+1);
    emit Moved();
}
void TMediaPlayer::Back()
{
    OpenedDevice().Step(-1);
    emit Moved();
}
void TMediaPlayer::Eject()
{
    OpenedDevice().Eject();
}

void TMediaPlayer::StartRecording()
{
    OpenedDevice();
    throw EMCIDeviceError(QStringLiteral("The specified device cannot record"));
}

TMPModes TMediaPlayer::Mode()
{
    return device_ ? device_->Mode() : mpNotReady;
}

void TMediaPlayer::UpdateVideoWindow()
{
    if (device_)
        device_->UpdateVideoWindow();
}

qint64 TMediaPlayer::Position()
{
    return device_ ? device_->Position() : 0;
}

void TMediaPlayer::SetPosition(qint64 position)
{
    OpenedDevice().Seek(position);
    emit Moved();
}

qint64 TMediaPlayer::Length()
{
    return OpenedDevice().Length();
}

TMPTimeFormats TMediaPlayer::TimeFormat()
{
    return device_ ? device_->TimeFormat() : tfMilliseconds;
}

void TMediaPlayer::SetTimeFormat(TMPTimeFormats format)
{
    OpenedDevice().SetTimeFormat(format);
}

qint64 TMediaPlayer::InMilliseconds(qint64 (MediaDevice::*query)())
{
    if (!device_)
        return 0;
    const TMPTimeFormats format = device_->TimeFormat();
    device_->SetTimeFormat(tfMilliseconds);
    const qint64 value = (device_.get()->*query)();
    device_->SetTimeFormat(format);
    return value;
}

qint64 TMediaPlayer::PositionMilliseconds()
{
    return InMilliseconds(&MediaDevice::Position);
}

qint64 TMediaPlayer::LengthMilliseconds()
{
    return InMilliseconds(&MediaDevice::Length);
}

void TMediaPlayer::SetPositionMilliseconds(qint64 milliseconds)
{
    MediaDevice& device = OpenedDevice();
    const TMPTimeFormats format = device.TimeFormat();
    const auto restore = qScopeGuard([&] { device.SetTimeFormat(format); });
    device.SetTimeFormat(tfMilliseconds);
    device.Seek(milliseconds);
    emit Moved();
}

void TMediaPlayer::RunButton(TMPBtnType button)
{
    switch (button) {
    case btPlay: Play(); break;
    case btPause: Pause(); break;
    case btStop: Stop(); break;
    case btNext: Next(); break;
    case btPrev: Previous(); break;
    case btStep: Step(); break;
    case btBack: Back(); break;
    case btRecord: StartRecording(); break;
    case btEject: Eject(); break;
    }
}

void TMediaPlayer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space: TApplication::Guard([&] { RunButton(selected_); }); break;
    case Qt::Key_Left: selected_ = static_cast<TMPBtnType>(qMax<int>(btPlay, selected_ - 1)); break;
    case Qt::Key_Right:
        selected_ = static_cast<TMPBtnType>(qMin<int>(btEject, selected_ + 1));
        break;
    default: QWidget::keyPressEvent(event);
    }
}
