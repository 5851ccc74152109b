// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mpris.h"

#include "platform/base/file_name.h"
#include "platform/base/folder_reader.h"
#include "platform/controls/image_button.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaProperty>
#include <QUrl>
#include <QWidget>

namespace {

const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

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
    // The Exit button takes no press while a modal window is shown, and the
    // client must not hear that the player quits when it does not.
    void Quit()
    {
        if (mpris_->CanQuitNow())
            mpris_->Request(TMpris::Quit);
        else
            mpris_->sendErrorReply(QDBusError::Failed,
                                   QStringLiteral("Tunovar cannot quit while a dialog is open"));
    }

private:
    TMpris* mpris_;
};

// org.mpris.MediaPlayer2.Player: the transport. The player has no rate or
// volume of its own to offer, so those stay fixed.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double Rate READ One WRITE Ignore)
    Q_PROPERTY(double MinimumRate READ One)
    Q_PROPERTY(double MaximumRate READ One)
    Q_PROPERTY(double Volume READ One WRITE Ignore)
    Q_PROPERTY(bool CanControl READ Yes)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanSeek READ CanSeek)
public:
    explicit PlayerAdaptor(TMpris* mpris) : QDBusAbstractAdaptor(mpris), mpris_(mpris) {}
    QString PlaybackStatus() const { return Property("PlaybackStatus").toString(); }
    QString LoopStatus() const { return mpris_->LoopStatus(); }
    // Set through PropertiesAdaptor, which answers a refusal.
    void SetLoopStatus(const QString&) {}
    QVariantMap Metadata() const { return Property("Metadata").toMap(); }
    qlonglong Position() const { return mpris_->Position(); }
    double One() const { return 1.0; }
    void Ignore(double) {}
    bool Yes() const { return true; }
    bool CanPlay() const { return Property("CanPlay").toBool(); }
    bool CanPause() const { return Property("CanPause").toBool(); }
    bool CanGoNext() const { return Property("CanGoNext").toBool(); }
    bool CanGoPrevious() const { return Property("CanGoPrevious").toBool(); }
    bool CanSeek() const { return Property("CanSeek").toBool(); }

public slots:
    void Play() { mpris_->Request(TMpris::Play); }
    void Pause() { mpris_->Request(TMpris::Pause); }
    void PlayPause() { mpris_->Request(TMpris::PlayPause); }
    void Stop() { mpris_->Request(TMpris::Stop); }
    void Next() { mpris_->Request(TMpris::Next); }
    void Previous() { mpris_->Request(TMpris::Previous); }
    void Seek(qlonglong offset) { mpris_->Seek(offset); }
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position)
    {
        mpris_->SetPosition(trackId.path(), position);
    }
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    QVariant Property(const char* name) const
    {
        return mpris_->Properties().value(QLatin1String(name));
    }

    TMpris* mpris_;
};

// org.freedesktop.DBus.Properties in place of Qt's own, which answers a value
// of the wrong type with an internal error, or converts it and takes it, where
// clients are owed InvalidArgs. Qt hands calls to an adaptor before its own
// handling, so this one answers for the other two. It describes nothing of its
// own: Qt's description of the object already lists the interface.
class PropertiesAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    Q_CLASSINFO("D-Bus Introspection", " ")
public:
    explicit PropertiesAdaptor(TMpris* mpris) : QDBusAbstractAdaptor(mpris), mpris_(mpris) {}

public slots:
    QDBusVariant Get(const QString& interface, const QString& name)
    {
        QMetaProperty property;
        if (QObject* adaptor = Find(interface, name, property))
            return QDBusVariant(property.read(adaptor));
        return {};
    }

    QVariantMap GetAll(const QString& interface)
    {
        QVariantMap values;
        QMetaProperty unused;
        if (QObject* adaptor = Find(interface, {}, unused)) {
            const QMetaObject* meta = adaptor->metaObject();
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
                values.insert(QLatin1String(meta->property(i).name()),
                              meta->property(i).read(adaptor));
        }
        return values;
    }

    void Set(const QString& interface, const QString& name, const QDBusVariant& value)
    {
        QMetaProperty property;
        QObject* adaptor = Find(interface, name, property);
        if (!adaptor)
            return;
        if (!property.isWritable())
            return mpris_->sendErrorReply(QDBusError::PropertyReadOnly,
                                          QStringLiteral("%1 cannot be set").arg(name));
        const QVariant given = value.variant();
        if (given.metaType() != property.metaType())
            return mpris_->sendErrorReply(QDBusError::InvalidArgs,
                                          QStringLiteral("%1 takes a value of type %2")
                                              .arg(name, QLatin1String(property.typeName())));
        if (name == QLatin1String("LoopStatus") && !TMpris::LoopStatuses.contains(given.toString()))
            return mpris_->sendErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("LoopStatus takes %1").arg(TMpris::LoopStatuses.join(u", ")));
        if (name != QLatin1String("LoopStatus"))
            property.write(adaptor, given);
        else if (!mpris_->SetLoopStatus(given.toString()))
            mpris_->sendErrorReply(QDBusError::Failed,
                                   QStringLiteral("Repeat cannot be pressed now"));
    }

private:
    // The adaptor for the interface and, unless `name` is empty, its
    // property; nullptr, with the error sent, when there is none.
    QObject* Find(const QString& interface, const QString& name, QMetaProperty& property)
    {
        for (QObject* child : mpris_->children()) {
            const QMetaObject* meta = child->metaObject();
            const int info = meta->indexOfClassInfo("D-Bus Interface");
            if (child == this || info < 0
                || interface != QLatin1String(meta->classInfo(info).value()))
                continue;
            if (name.isEmpty())
                return child;
            const int index = meta->indexOfProperty(name.toLatin1().constData());
            if (index >= meta->propertyOffset()) {
                property = meta->property(index);
                return child;
            }
            mpris_->sendErrorReply(QDBusError::UnknownProperty,
                                   QStringLiteral("No property %1").arg(name));
            return nullptr;
        }
        mpris_->sendErrorReply(QDBusError::UnknownInterface,
                               QStringLiteral("No interface %1").arg(interface));
        return nullptr;
    }

    TMpris* mpris_;
};

} // namespace

const QString TMpris::ServiceName = QStringLiteral("org.mpris.MediaPlayer2.tunovar");
const QString TMpris::ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QStringList TMpris::LoopStatuses = {QStringLiteral("None"), QStringLiteral("Track"),
                                          QStringLiteral("Playlist")};

TMpris::TMpris(const TMprisControls& controls) : controls_(controls)
{
    new RootAdaptor(this);
    new PlayerAdaptor(this);
    new PropertiesAdaptor(this);
    published_ = Properties();
    connect(controls_.player, &TMediaPlayer::Opened, this, &TMpris::ReadTrack);
    // Several moves in one handler (Next stops, moves and rewinds) are one
    // jump to a client, told once the handler is done.
    connect(controls_.player, &TMediaPlayer::Moved, this, [this] {
        if (!std::exchange(seekedToTell_, true))
            QMetaObject::invokeMethod(this, &TMpris::TellSeeked, Qt::QueuedConnection);
    });
    connect(&poll_, &QTimer::timeout, this, &TMpris::Publish);
}

bool TMpris::Register(QDBusConnection bus)
{
    if (!bus.isConnected()
        || !bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // Another program holding the name keeps it, maybe for good; MPRIS lets
    // a second player offer itself beside it under its process id.
    const QString instance =
        ServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    for (const QString& name : {ServiceName, instance})
        if (bus.registerService(name)) {
            name_ = name;
            break;
        }
    if (name_.isEmpty()) {
        bus.unregisterObject(ObjectPath);
        return false;
    }
    bus_ = bus;
    poll_.start(PollMilliseconds);
    return true;
}

qint64 TMpris::Position() const
{
    return controls_.player->PositionMilliseconds() * 1000;
}

QString TMpris::TrackId() const
{
    if (!controls_.player->IsOpen())
        return {};
    return track_.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
}

void TMpris::Request(Command command)
{
    Queue({command, 0, {}});
}

void TMpris::Seek(qint64 offset)
{
    if (!CanSeek())
        return;
    // Seeks sent quickly one after another add up, as a held key's should.
    qint64 from = Position();
    for (const Pending& waiting : pending_)
        if (waiting.command == SeekTo)
            from = waiting.microseconds;
    const qint64 target = qMax<qint64>(0, from + offset);
    if (target > controls_.player->LengthMilliseconds() * 1000)
        Request(Next);
    else
        Queue({SeekTo, target, TrackId()});
}

void TMpris::SetPosition(const QString& trackId, qint64 position)
{
    if (CanSeek() && position >= 0 && position <= controls_.player->LengthMilliseconds() * 1000)
        Queue({SeekTo, position, trackId});
}

void TMpris::Queue(const Pending& request)
{
    // A held media key repeats some 30 times a second, faster than a track
    // loads. A press still waiting gives way to the new one, so the presses
    // run in the order they were last made, each once, and the window stays
    // free for the user.
    const bool idle = pending_.isEmpty();
    pending_.removeIf([&](const Pending& waiting) { return waiting.command == request.command; });
    pending_ << request;
    if (idle)
        QMetaObject::invokeMethod(this, &TMpris::RunPending, Qt::QueuedConnection);
}

void TMpris::RunPending()
{
    // What comes in while these run (an error box keeps the loop going) waits
    // for a run of its own, which judges it by what is shown then.
    const QList<Pending> requests = std::exchange(pending_, {});
    for (const Pending& request : requests)
        Run(request);
    Publish();
}

void TMpris::Run(const Pending& request)
{
    TMediaPlayer& player = *controls_.player;
    switch (request.command) {
    case Play: PressIfPressable(controls_.play); break;
    case Stop: PressIfPressable(controls_.stop); break;
    case Next: PressIfPressable(controls_.next); break;
    case Previous: PressIfPressable(controls_.previous); break;
    case Quit: PressIfPressable(controls_.exit); break;
    // Pause and resume are the player control's own command, as its keys
    // give it; a stopped medium starts as the Play button starts it.
    case Pause:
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
    case SeekTo: SeekTrack(request.microseconds, request.trackId); break;
    case Raise: TApplication::Instance().Restore(controls_.mainWindow); break;
    }
}

void TMpris::SeekTrack(qint64 microseconds, const QString& trackId)
{
    // A client that asked for a place in a track that has gone since meant
    // that track, not this one.
    if (!CanSeek() || trackId != TrackId())
        return;
    TMediaPlayer& player = *controls_.player;
    // The player control's seek leaves the medium stopped, which the monitor
    // would take for its end: a medium that played or rested paused goes on
    // as it was.
    const TMPModes mode = player.Mode();
    TApplication::Guard([&] {
        player.SetPositionMilliseconds(microseconds / 1000);
        if (mode == mpPlaying)
            player.Play();
        else if (mode == mpPaused)
            player.Pause();
    });
}

bool TMpris::CanSeek() const
{
    return Pressable(controls_.play) && controls_.player->IsOpen()
           && controls_.player->LengthMilliseconds() > 0;
}

QString TMpris::LoopStatus() const
{
    if (!controls_.repeat->Down())
        return LoopStatuses[0];
    return controls_.playListMode() ? LoopStatuses[2] : LoopStatuses[1];
}

bool TMpris::SetLoopStatus(const QString& status)
{
    // Repeat repeats what is loaded, a file or the play list: either status
    // asks for it pressed.
    const bool wanted = status != LoopStatuses[0];
    if (controls_.repeat->Down() == wanted)
        return true;
    if (!Pressable(controls_.repeat))
        return false;
    controls_.repeat->Press();
    Publish();
    return true;
}

bool TMpris::CanQuitNow() const
{
    return Pressable(controls_.exit);
}

bool TMpris::Pressable(const TImageButton* button) const
{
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
    const QString trackId = QStringLiteral("/org/tunovar/Track/%1").arg(++tracksOpened_);
    track_ = {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId))},
              {QStringLiteral("xesam:title"), controls_.trackName(fileName)},
              {QStringLiteral("mpris:length"), milliseconds * 1000}};
    // A disc's tracks are no files.
    if (EntryExists(fileName))
        track_.insert(QStringLiteral("xesam:url"), FileUrl(AbsoluteFileName(fileName)).toString());
}

QVariantMap TMpris::Properties() const
{
    TMediaPlayer& player = *controls_.player;
    const TMPModes mode = player.Mode();
    const QString status = mode == mpPlaying  ? QStringLiteral("Playing")
                           : mode == mpPaused ? QStringLiteral("Paused")
                                              : QStringLiteral("Stopped");
    const bool canPlay = Pressable(controls_.play);
    return {
        {QStringLiteral("PlaybackStatus"), status},
        {QStringLiteral("LoopStatus"), LoopStatus()},
        {QStringLiteral("CanPlay"), canPlay},
        {QStringLiteral("CanPause"), canPlay},
        {QStringLiteral("CanGoNext"), Pressable(controls_.next)},
        {QStringLiteral("CanGoPrevious"), Pressable(controls_.previous)},
        {QStringLiteral("CanSeek"), CanSeek()},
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
    published_ = current;
    if (!changed.isEmpty())
        Send(PropertiesInterface, QStringLiteral("PropertiesChanged"),
             {PlayerInterface, changed, QStringList()});
}

void TMpris::TellSeeked()
{
    seekedToTell_ = false;
    // A new track comes first, so the client places the position in it.
    Publish();
    Send(PlayerInterface, QStringLiteral("Seeked"), {Position()});
}

void TMpris::Send(const QString& interface, const QString& name, const QVariantList& arguments)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, interface, name);
    signal.setArguments(arguments);
    bus_.send(signal);
}

#include "mpris.moc"
