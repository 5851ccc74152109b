// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's track loading and transport buttons.

#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/player/media_player.h"

#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// "CD Audio Files" closes the Open Files window before a track can be chosen,
// and a disc shows no .cda files on Linux; so CD audio with nothing chosen
// plays the disc from its first track, which the CD device reads from this name.
const QString FirstDiscTrack = QStringLiteral("track01.cda");

} // namespace

int TForm1::BarValue(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

void TForm1::SetBarMaximum(qint64 length)
{
    TrackBar1->setMaximum(BarValue(length));
}

QString TForm1::TrackName(const QString& fileName)
{
    // Only A to Z are lowered: the displays show every other character as the
    // file system has it, and a byte that is not UTF-8 as U+FFFD.
    QString name = ShownFileName(fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1));
    for (QChar& c : name)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return name;
}

void TForm1::OpenBtnClick()
{
    MediaPlayer1->Close();
    Form2->EnterSingleFileMode();
    if (Form2->ShowModal() != mrOk)
        return;
    // Reading the choice is the window's own test of whether there is one;
    // only CD audio has a meaning for none.
    QString fileName = FirstDiscTrack;
    try {
        fileName = Form2->ChosenFileName();
    } catch (const EListError&) {
        if (MediaPlayer1->DeviceType() != dtCDAudio)
            throw;
    }
    LoadChosenTrack(fileName);
}

void TForm1::PlayListBtnClick()
{
    // What plays goes on playing while the window is shown.
    Form2->EnterPlayListMode();
    if (Form2->ShowModal() != mrOk) {
        // The entries of a cancelled list were never chosen: the monitor must
        // not step into them when what plays now ends.
        Form2->ListBox1->clear();
        return;
    }
    TrackNumber = 1;
    const TPlayListEntries entries = Form2->PlayListEntries();
    const bool discOnly = entries.Count() == 0 && MediaPlayer1->DeviceType() == dtCDAudio;
    LoadChosenTrack(discOnly ? FirstDiscTrack : entries.At(0));
}

void TForm1::LoadChosenTrack(const QString& fileName)
{
    OpenTrack(fileName);
    // The chosen track waits for Play. A monitor still running for what played
    // before would take it, loaded and stopped, for a track that has ended,
    // and repeat it or step past it; so it stops, leaving the Play button up
    // as its tick would for a stopped player. Only once the track has loaded:
    // a failed opening leaves the monitor and the buttons as they were.
    Timer1->stop();
    PlayBtn->SetDown(false);
    TrackBar1->SetPosition(0);
    ShowLoadedTrack();
}

void TForm1::LoadTrack(int index)
{
    MediaPlayer1->Close();
    OpenTrack(Form2->PlayListEntries().At(index));
}

void TForm1::OpenTrack(const QString& fileName)
{
    MediaPlayer1->SetFileName(fileName);
    MediaPlayer1->Open();
    SetBarMaximum(MediaPlayer1->Length());
}

void TForm1::ShowLoadedTrack()
{
    const QString name = TrackName(MediaPlayer1->FileName());
    Label1->setText(name);
    SetCaption(name + QStringLiteral(" - Tunovar"));
    for (TImageButton* button : {PlayBtn, StopBtn, PrevBtn, NextBtn, ContBtn})
        button->setEnabled(true);
}

void TForm1::PlayBtnClick()
{
    Timer1->start();
    MediaPlayer1->Play();
}

void TForm1::StopBtnClick()
{
    Timer1->stop();
    MediaPlayer1->Stop();
}

void TForm1::PrevBtnClick()
{
    MediaPlayer1->Stop();
    MediaPlayer1->Previous();
    StepTrack(-1);
}

void TForm1::NextBtnClick()
{
    MediaPlayer1->Stop();
    MediaPlayer1->Next();
    StepTrack(+1);
}

void TForm1::StepTrack(int step)
{
    const int count = Form2->PlayListEntries().Count();
    // An empty list leaves only the loaded medium, handled as a single file.
    const bool inList = PlayListMode && count > 0;
    if (inList) {
        // At either end of the list the press starts that same entry again.
        TrackNumber = std::clamp(TrackNumber + step, 1, count);
        LoadTrack(TrackNumber - 1);
    }
    // A position in tracks names its track, and 0 the disc's first: a CD stays
    // on the track that the move, or the .cda entry just opened, chose.
    if (MediaPlayer1->TimeFormat() != tfTMSF)
        MediaPlayer1->SetPosition(0);
    TrackBar1->SetPosition(0);
    if (inList)
        MediaPlayer1->Play();
}
