/*
 * Translates between D-Bus calls and the player's buttons in both directions. A method call
 * reaches an adaptor, which hands a command to Request; the event loop later passes it to Run,
 * which presses a button or calls the player and then publishes. Property reads go from the
 * adaptors to Properties or Position and are worked out at each read. Changes travel outward
 * through Publish, started by the timer or by Run, which compares the present properties with
 * those last recorded. ReadTrack refills the metadata at each opening, and Register has to succeed
 * before signals go out.
 */
#include "platform/mpris.h"

#include "platform/application.h"
#include "platform/image_button.h"
#include "platform/media_player.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace {

// Sent as the interface name in the change signal, so it must stay equal to the class info of
// PlayerAdaptor.
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Often enough for a sound menu to look live, seldom enough to cost nothing.
constexpr int PollMilliseconds = 250;

// org.mpris.MediaPlayer2: the application as a whole.
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ Yes)
    Q_PROPERTY(bool CanRaise READ Yes)
    Q_PROPERTY(bool HasTrackList READ No)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ None)
    Q_PROPERTY(QStringList SupportedMimeTypes READ None)
public:
    explicit RootAdaptor(TMpris* mpris) : QDBusAbstractAdaptor(mpris), mpris_(mpris) {}
    bool Yes() const { return true; }
    bool No() const { return false; }
    QString Identity() const { return QStringLiteral("Tunovar"); }
    QString DesktopEntry() const { return QStringLiteral("tunovar"); }
    // Files are chosen in the Open Files window only.
    QStringList None() const { return {}; }

public slots:
    void Raise() { mpris_->Request(TMpris::Raise); }
    void Quit() { mpris_->Request(TMpris::Quit); }

private:
    TMpris* mpris_;
};

// org.mpris.MediaPlayer2.Player: the transport. The player has no seeking,
// rate or volume of its own to offer, so those stay fixed.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double Rate READ One WRITE Ignore)
    Q_PROPERTY(double MinimumRate READ One)
    Q_PROPERTY(double MaximumRate READ One)
    Q_PROPERTY(double Volume READ One WRITE Ignore)
    Q_PROPERTY(bool CanControl READ CanControl)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanSeek READ No)
public:
    explicit PlayerAdaptor(TMpris* mpris) : QDBusAbstractAdaptor(mpris), mpris_(mpris) {}
    QString PlaybackStatus() const { return Property("PlaybackStatus").toString(); }
    QVariantMap Metadata() const { return Property("Metadata").toMap(); }
    qlonglong Position() const { return mpris_->Position(); }
    double One() const { return 1.0; }
    // Takes a write to Rate or Volume and drops it, so the next read gives 1.0 again.
    void Ignore(double) {}
    bool CanControl() const { return Property("CanControl").toBool(); }
    bool CanPlay() const { return Property("CanPlay").toBool(); }
    bool CanPause() const { return Property("CanPause").toBool(); }
    bool CanGoNext() const { return Property("CanGoNext").toBool(); }
    bool CanGoPrevious() const { return Property("CanGoPrevious").toBool(); }
    bool No() const { return false; }

public slots:
    void Play() { mpris_->Request(TMpris::Play); }
    void Pause() { mpris_->Request(TMpris::Pause); }
    void PlayPause() { mpris_->Request(TMpris::PlayPause); }
    void Stop() { mpris_->Request(TMpris::Stop); }
    void Next() { mpris_->Request(TMpris::Next); }
    void Previous() { mpris_->Request(TMpris::Previous); }
    // This and the two slots after it accept the call and do nothing, in keeping with CanSeek
    // being false and the empty list of URI schemes.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    // Builds the whole map anew for one value, so a read shows the present state and not the last
    // poll's. The name must match a key in TMpris::Properties: an unknown one gives an invalid
    // value, which reads as false or empty without any error.
    QVariant Property(const char* name) const
    {
        return mpris_->Properties().value(QLatin1String(name));
    }

    TMpris* mpris_;
};

} // namespace

const QString TMpris::ServiceName = QStringLiteral("org.mpris.MediaPlayer2.tunovar");
const QString TMpris::ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

TMpris::TMpris(const TMprisControls& controls) : controls_(controls)
{
    // As children of this object the adaptors are deleted with it, and ExportAdaptors finds them
    // among its children.
    new RootAdaptor(this);
    new PlayerAdaptor(this);
    // The starting point for comparison: the first Publish tells only what has changed since
    // construction.
    published_ = Properties();
    connect(controls_.player, &TMediaPlayer::Opened, this, &TMpris::ReadTrack);
    connect(&poll_, &QTimer::timeout, this, &TMpris::Publish);
}

bool TMpris::Register(QDBusConnection bus)
{
    // The object goes up before the name, so a client that sees the name appear finds the object
    // already there. If the name is refused the object is taken down again, and bus_ and the timer
    // stay untouched.
    if (!bus.isConnected()
        || !bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!bus.registerService(ServiceName)) {
        bus.unregisterObject(ObjectPath);
        return false;
    }
    bus_ = bus;
    poll_.start(PollMilliseconds);
    return true;
}

qint64 TMpris::Position() const
{
    TMediaPlayer& player = *controls_.player;
    // Milliseconds become microseconds: 1500 gives 1500000. A closed player or another unit gives
    // 0. Position is kept out of Properties, since it would differ at nearly every poll while
    // playing.
    return player.IsOpen() && player.TimeFormat() == tfMilliseconds ? player.Position() * 1000 : 0;
}

void TMpris::Request(Command command)
{
    // The command is captured by value because the lambda runs after this call has returned. With
    // this object as context, a call still queued when it is destroyed is dropped.
    QMetaObject::invokeMethod(
        this, [this, command] { Run(command); }, Qt::QueuedConnection);
}

void TMpris::Run(Command command)
{
    TMediaPlayer& player = *controls_.player;
    switch (command) {
    case Play: PressIfPressable(controls_.play); break;
    case Stop: PressIfPressable(controls_.stop); break;
    case Next: PressIfPressable(controls_.next); break;
    case Previous: PressIfPressable(controls_.previous); break;
    case Quit: PressIfPressable(controls_.exit); break;
    // Pause and resume are the player control's own command, as its keys
    // give it; a stopped medium starts as the Play button starts it.
    case Pause:
        // The same Pause call resumes a paused medium, as PlayPause uses it, so a request to pause
        // one already paused must stop here.
        if (Pressable(controls_.play) && player.Mode() != mpPaused)
            TApplication::Guard([&] { player.Pause(); });
        break;
    case PlayPause:
        if (!Pressable(controls_.play))
            break;
        if (player.Mode() == mpPlaying || player.Mode() == mpPaused)
            TApplication::Guard([&] { player.Pause(); });
        else
            controls_.play->Press();
        break;
    case Raise:
        controls_.mainWindow->showNormal();
        controls_.mainWindow->raise();
        controls_.mainWindow->activateWindow();
        break;
    }
    // Tells the result at once instead of up to 250 milliseconds later at the next poll.
    Publish();
}

bool TMpris::Pressable(const TImageButton* button) const
{
    // The Can properties rest on this as well, so an open modal window turns them false until it
    // closes.
    return button->isEnabled() && !QApplication::activeModalWidget();
}

void TMpris::PressIfPressable(TImageButton* button)
{
    if (Pressable(button))
        button->Press();
}

void TMpris::ReadTrack(qint64 milliseconds)
{
    const QString fileName = controls_.player->FileName();
    // Counted up first, so the ids run from 1, and a file opened twice gets a new id each time.
    // The map below is replaced whole, leaving no address or length of the track before.
    const QString trackId = QStringLiteral("/org/tunovar/Track/%1").arg(++tracksOpened_);
    track_ = {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId))},
              {QStringLiteral("xesam:title"), controls_.trackName(fileName)}};
    // A disc's tracks are no files.
    if (const QFileInfo file(fileName); file.exists())
        track_.insert(QStringLiteral("xesam:url"),
                      QUrl::fromLocalFile(file.absoluteFilePath()).toString());
    // A negative length counts as unknown and leaves the entry out.
    if (milliseconds >= 0)
        track_.insert(QStringLiteral("mpris:length"), milliseconds * 1000);
}

QVariantMap TMpris::Properties() const
{
    TMediaPlayer& player = *controls_.player;
    const TMPModes mode = player.Mode();
    // Modes other than playing and paused are all told as stopped.
    const QString status = mode == mpPlaying  ? QStringLiteral("Playing")
                           : mode == mpPaused ? QStringLiteral("Paused")
                                              : QStringLiteral("Stopped");
    const bool canPlay = Pressable(controls_.play);
    const bool canGoNext = Pressable(controls_.next);
    const bool canGoPrevious = Pressable(controls_.previous);
    return {
        {QStringLiteral("PlaybackStatus"), status},
        {QStringLiteral("CanControl"),
         canPlay || canGoNext || canGoPrevious || Pressable(controls_.stop)},
        {QStringLiteral("CanPlay"), canPlay},
        {QStringLiteral("CanPause"), canPlay},
        {QStringLiteral("CanGoNext"), canGoNext},
        {QStringLiteral("CanGoPrevious"), canGoPrevious},
        {QStringLiteral("Metadata"), player.IsOpen() ? track_ : QVariantMap()},
    };
}

void TMpris::Publish()
{
    const QVariantMap current = Properties();
    QVariantMap changed;
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (published_.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    // Recorded even when nothing can be sent, so changes made before Register are not announced
    // afterwards.
    published_ = current;
    if (changed.isEmpty() || !bus_.isConnected())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without a value; it is empty because each new
    // value is sent along.
    signal << PlayerInterface << changed << QStringList();
    bus_.send(signal);
}

#include "mpris.moc"
