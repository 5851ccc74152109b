#pragma once

#include <QDBusConnection>
#include <QObject>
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
    TImageButton* exit = nullptr;
    // A file's name as the track display shows it.
    std::function<QString(const QString& fileName)> trackName;
};

// The desktop's media-player interface (MPRIS 2), so that media keys, the
// sound menu and playerctl drive the player as its own buttons do. The
// player tells of no change, so the interface looks at it a few times a
// second and tells the bus only what changed.
class TMpris : public QObject {
    Q_OBJECT
public:
    enum Command { Play, Pause, PlayPause, Stop, Next, Previous, Raise, Quit };

    static const QString ServiceName;
    static const QString ObjectPath;

    explicit TMpris(const TMprisControls& controls);

    // Offers the interface on the bus; false, and nothing offered, without a
    // bus or when the name is taken.
    bool Register(QDBusConnection bus);

    // The Player interface's properties that tell of their changes, by name,
    // as they are now.
    QVariantMap Properties() const;
    // The playing position in microseconds, where the device's unit is a time.
    qint64 Position() const;
    // Runs a command after the caller has had its answer, so that an error
    // box it shows keeps no client waiting.
    void Request(Command command);

private:
    void Run(Command command);
    // A button takes a press from the bus as it would the mouse's: only when
    // enabled and while no modal window keeps the mouse from it.
    bool Pressable(const TImageButton* button) const;
    void PressIfPressable(TImageButton* button);
    void ReadTrack(qint64 milliseconds);
    void Publish();

    TMprisControls controls_;
    QDBusConnection bus_{QString()};
    // As last told to the bus.
    QVariantMap published_;
    // The loaded track's entries, read when it is opened: a WAV's unit turns
    // to bytes once it plays, and bytes give no time.
    QVariantMap track_;
    int tracksOpened_ = 0;
    QTimer poll_;
};
