// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/media_device.h"
#include "platform/media/media_types.h"

#include <QFileInfo>
#include <QWidget>

#include <functional>
#include <memory>

class TVideoWindow;

// The player control. It opens a medium by file name through a device of the
// kind chosen from the name (or CD audio), and answers mode, position and
// length in the device's current time format. Operations other than mode and
// position need an open device and raise "No MCI device open" without one.
// It is a focusable window of its own; its keys act on the player directly.
class TMediaPlayer : public QWidget {
    Q_OBJECT
public:
    using DeviceFactory = std::function<std::unique_ptr<MediaDevice>(
        const QString& fileName, TMPDeviceTypes type, const DeviceSettings& settings)>;

    explicit TMediaPlayer(QWidget* parent);
    ~TMediaPlayer() override;

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    TMPDeviceTypes DeviceType() const { return deviceType_; }
    void SetDeviceType(TMPDeviceTypes type) { deviceType_ = type; }

    // Tests and benchmarks give the player fake sinks, a disc image or a
    // scripted device here.
    void SetAudioSink(const QString& description) { settings_.audioSink = description; }
    void SetVideoSink(const QString& description) { settings_.videoSink = description; }
    void SetCDDevice(const QString& device) { settings_.cdDevice = device; }
    void SetSoundFontFolders(const QStringList& folders) { settings_.soundFontFolders = folders; }
    void SetDeviceFactory(DeviceFactory factory) { factory_ = std::move(factory); }

    bool IsOpen() const { return device_ != nullptr; }
    // Open takes up the medium opened ahead when it names the same file,
    // unchanged since, with the same device type.
    void Open();
    void Close();
    // Starts opening the file ahead of its turn, while another medium plays,
    // so that it plays as soon as that one ends; returns at once. It sounds
    // and shows nothing. Asked again for the same file, it gets the medium
    // ready for its turn once it has prerolled, and then does nothing.
    // Only a video is opened ahead: the others open in a few milliseconds,
    // and a MIDI file's synthesizer would load a second soundfont. A failure
    // is left for Open to tell.
    void OpenAhead(const QString& fileName);
    void Play();
    void Pause(); // pauses a playing medium, resumes a paused one
    void Stop();
    void Previous();
    void Next();
    void Rewind();
    void Step();
    void Back();
    void StartRecording();
    void Eject();

    // A closed player is neither playing nor stopped: it is not ready.
    TMPModes Mode();
    qint64 Position();
    void SetPosition(qint64 position); // seeks and waits; the device is stopped afterwards
    qint64 Length();
    TMPTimeFormats TimeFormat();
    // The monitor asks this at each tick, since the player tells of no end:
    // a video that has played to its end or failed lets the screen saver
    // come back.
    void UpdateVideoWindow();
    void SetTimeFormat(TMPTimeFormats format); // a refusal is silent

    // The position and length in milliseconds whatever the time format, for
    // those outside that count in time (the desktop's media keys); 0 while
    // closed. The device is asked in milliseconds and left in its format, so
    // the displays read on in theirs.
    qint64 PositionMilliseconds();
    qint64 LengthMilliseconds();
    // Seeks as SetPosition does, to a position in milliseconds.
    void SetPositionMilliseconds(qint64 milliseconds);

    TMPBtnType SelectedButton() const { return selected_; }

signals:
    // A medium is open and ready: its length in milliseconds.
    void Opened(qint64 milliseconds);
    // The position jumped: a seek, a move to the start, the end or another
    // track, a step. Playing on and opening another medium are no jumps.
    void Moved();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The device a command acts on; opens nothing. Raises "No MCI device
    // open" without one, and a failed device's error after closing it.
    MediaDevice& OpenedDevice();
    void RunButton(TMPBtnType button);
    qint64 InMilliseconds(qint64 (MediaDevice::*query)());

    QString fileName_;
    TMPDeviceTypes deviceType_ = dtAutoSelect;
    DeviceSettings settings_;
    DeviceFactory factory_;
    // A child, so it outlives the device that plays into it.
    TVideoWindow* videoWindow_;
    std::unique_ptr<MediaDevice> device_;
    // The medium OpenAhead was asked for: no device when it failed or is
    // no video.
    struct AheadMedium {
        QString fileName;
        TMPDeviceTypes type = dtAutoSelect;
        QFileInfo file; // as it was when opened
        std::unique_ptr<MediaDevice> device;
        // The same file, unchanged, for the same device type.
        bool Holds(const QString& name, TMPDeviceTypes deviceType) const;
    };
    AheadMedium ahead_;
    // The medium closed, standing still, while one opened ahead waits for
    // its turn. Taking a video down takes 5-7 ms, which the silence between
    // a play list's entries would wait for: it goes down at the next turn of
    // the event loop, once the next entry plays. One that plays goes at
    // once, so that its sound and frames stop with it.
    std::unique_ptr<MediaDevice> ended_;
    TMPBtnType selected_ = btPlay;
};
