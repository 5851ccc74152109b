// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's playback monitor: the player tells of no track's end, so
// Timer1 polls it, keeps the displays up to date and steps through play lists.

#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"

#include <QTimer>

#include <cmath>

namespace {

// Rounded half to even (the default rounding mode), so 12.5 shows 12 and
// 13.5 shows 14; a medium of no length has played 0 %.
qint64 Percentage(qint64 position, qint64 length)
{
    if (length == 0)
        return 0;
    return static_cast<qint64>(std::nearbyint(static_cast<long double>(position) / length * 100));
}

} // namespace

void TForm1::Timer1Timer()
{
    const bool monitoring = Timer1->isActive();
    // Qt fires a timer again only once its event has been handled, and a
    // window opened by a press dispatched below, or an error box this tick
    // ends in, would hold that event for as long as it is shown. Started
    // afresh, the timer is a new one to Qt, which fires it behind the window.
    if (monitoring)
        Timer1->start();
    TApplication::Instance().ProcessMessages();
    // A press handled just now may have stopped the monitor: Stop, or a track
    // loaded to wait for Play. The player it left stopped has not reached an
    // end, so nothing may repeat or step past it.
    if (monitoring && !Timer1->isActive())
        return;
    RepeatSnapshot = ContBtn->Down();
    MediaPlayer1->UpdateVideoWindow();
    if (MediaPlayer1->Mode() == mpPlaying)
        ShowPlayingPosition();
    if (MediaPlayer1->Mode() == mpStopped)
        PlayBtn->SetDown(false);
    // Repeat restarts a single file; a play list repeats as a whole below.
    if (MediaPlayer1->Mode() == mpStopped && !PlayListMode && ContBtn->Down()) {
        MediaPlayer1->Rewind();
        MediaPlayer1->Play();
    }
    if (PlayListMode) {
        TrackCount = Form2->PlayListEntries().Count();
        // While the Open Files window is shown the list is still being built,
        // and OK loads it from its first entry: it is no list to step through.
        // A tick may still come after OK or Cancel has hidden the window and
        // before the handler that showed it has gone on.
        if (MediaPlayer1->Mode() == mpStopped && TrackCount > 1 && !Form2->InShowModal())
            AdvancePlayList();
        else if (MediaPlayer1->Mode() == mpPlaying && !Form2->InShowModal())
            OpenNextEntryAhead();
    }
}

void TForm1::ShowPlayingPosition()
{
    PlayBtn->SetDown(true);
    const QString name = TrackName(MediaPlayer1->FileName());
    qint64 percentage = 0;
    QString track;
    QString position;
    // A CD's packed track positions make no percentage: its displays stay blank.
    if (MediaPlayer1->DeviceType() == dtAutoSelect) {
        // Wave audio changes its unit to bytes here, after the bar's maximum
        // was set in milliseconds at loading; the bar follows the new unit.
        MediaPlayer1->SetTimeFormat(tfBytes);
        const qint64 length = MediaPlayer1->Length();
        SetBarMaximum(length);
        TrackBar1->SetPosition(BarValue(MediaPlayer1->Position()));
        const qint64 current = MediaPlayer1->Position();
        percentage = Percentage(current, length);
        track = name + QStringLiteral("  %1%").arg(percentage);
        position = QStringLiteral("%1:%2").arg(current).arg(length);
    }
    // Unchanged texts are left alone, so the displays repaint only on a change.
    if (Label1->text() != track)
        Label1->setText(track);
    if (Label2->text() != position)
        Label2->setText(position);
    SetCaption(name + QStringLiteral(" %1% - Tunovar ").arg(percentage));
    TApplication::Instance().SetTitle(Caption()); // ignores an unchanged title
}

// A video takes tens of milliseconds to open: silence between two entries,
// were it opened as the one before ends.
void TForm1::OpenNextEntryAhead()
{
    const int next = TrackNumber < TrackCount ? TrackNumber : 0;
    if (TrackCount > 1 && (next > 0 || RepeatSnapshot))
        MediaPlayer1->OpenAhead(Form2->PlayListEntries().At(next));
}

void TForm1::AdvancePlayList()
{
    ++TrackNumber;
    if (TrackNumber > TrackCount) {
        if (!RepeatSnapshot) {
            PlayListMode = false;
            TrackNumber = 1;
            StopBtnClick();
            Label1->setText(QStringLiteral("Finished!"));
            Label2->setText(QStringLiteral("0000:0000"));
            return;
        }
        TrackNumber = 1;
    }
    LoadTrack(TrackNumber - 1);
    MediaPlayer1->Play();
}
