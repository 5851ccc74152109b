// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class QWidget;
class TImageButton;
class TMediaPlayer;

// What the desktop's media-player interface drives and reads: the buttons a
// user presses, the player control and the window they sit on.
struct TMprisControls {
    QWidget* mainWindow = nullptr;
    TMediaPlayer* player = nullptr;
    TImageButton* play = nullptr;
    TImageButton* stop = nullptr;
    TImageButton* previous = nullptr;
    TImageButton* next = nullptr;
    TImageButton* repeat = nullptr;
    TImageButton* exit = nullptr;
    // A file's name as the track display shows it.
    std::function<QString(const QString& fileName)> trackName;
    // Whether the loaded track came from the play list, which Repeat then
    // repeats as a whole.
    std::function<bool()> playListMode;
};

// The desktop's media-player interface (MPRIS 2), so that media keys, the
// sound menu and playerctl drive the player as its own buttons do. The
// player tells of no change, so the interface looks at it a few times a
// second and tells the bus only what changed. Its adaptors answer errors
// through the D-Bus context, which Qt keeps on the object they adapt.
class TMpris : public QObject, public QDBusContext {
    Q_OBJECT
public:
    enum Command { Play, Pause, PlayPause, Stop, Next, Previous, SeekTo, Raise, Quit };

    static const QString ServiceName;
    static const QString ObjectPath;
    // LoopStatus's values: no repeat, a single file's, the play list's.
    static const QStringList LoopStatuses;

    explicit TMpris(const TMprisControls& controls);

    // Offers the interface on the bus under ServiceName or, while another
    // program holds that, under a name of this process's own beside it; false,
    // and nothing offered, without a bus.
    bool Register(QDBusConnection bus);
    // The name the interface is offered under; empty until registered.
    QString Name() const { return name_; }

    // The Player interface's properties that tell of their changes, by name,
    // as they are now.
    QVariantMap Properties() const;
    // The playing position in microseconds.
    qint64 Position() const;
    // The loaded track's id; empty while nothing is loaded.
    QString TrackId() const;
    // Runs a command after the caller has had its answer, so that an error
    // box it shows keeps no client waiting.
    void Request(Command command);
    // Seeks by `offset` microseconds from where the player stands, or will
    // stand once a seek still waiting has run; past the end as Next does.
    void Seek(qint64 offset);
    // Seeks to `position` microseconds, if `trackId` is still loaded when the
    // seek runs; a position outside the track is ignored.
    void SetPosition(const QString& trackId, qint64 position);

    // LoopStatus, as the Repeat button and the loaded kind make it; setting
    // it presses Repeat when it must change. False when Repeat cannot be
    // pressed.
    QString LoopStatus() const;
    bool SetLoopStatus(const QString& status);
    // Whether a press from the bus now reaches the Exit button.
    bool CanQuitNow() const;

private:
    struct Pending {
        Command command;
        qint64 microseconds;
        QString trackId;
    };
    void RunPending();
    void Queue(const Pending& request);
    void Run(const Pending& request);
    void SeekTrack(qint64 microseconds, const QString& trackId);
    bool CanSeek() const;
    // A button takes a press from the bus as it would the mouse's: only when
    // enabled and while no modal window keeps the mouse from it.
    bool Pressable(const TImageButton* button) const;
    void PressIfPressable(TImageButton* button);
    void ReadTrack(qint64 milliseconds);
    void Publish();
    void TellSeeked();
    void Send(const QString& interface, const QString& name, const QVariantList& arguments);

    TMprisControls controls_;
    QDBusConnection bus_{QString()};
    QString name_;
    // As last told to the bus.
    QVariantMap published_;
    // The loaded track's entries, read when it is opened.
    QVariantMap track_;
    int tracksOpened_ = 0;
    // Commands not yet run, in the order they were last asked for.
    QList<Pending> pending_;
    bool seekedToTell_ = false;
    QTimer poll_;
};
