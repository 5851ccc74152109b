// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/display.h"
#include "platform/window/drag_band.h"

#include <QWidget>

class QTimer;
class TDragBand;
struct TFaceButton;
class TForm2;
class TImage;
class TImageButton;
class TMediaPlayer;
struct TMprisControls;
class TTrackBar;

// The main window: the player's skinned face with its displays, position bar,
// picture buttons and player control.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1();

    // Controls, in creation order, which is also their stacking order.
    TImage* Image1;
    TDisplay* Label1;
    TDisplay* Label2;
    TImageButton* ImageButton1;
    TImageButton* ImageButton2;
    TImageButton* ImageButton3;
    TImageButton* PlayBtn;
    TImageButton* StopBtn;
    TImageButton* PrevBtn;
    TImageButton* NextBtn;
    TImageButton* ContBtn;
    TImageButton* OpenBtn;
    TImageButton* PlayListBtn;
    TImage* Image2;
    TTrackBar* TrackBar1;
    TMediaPlayer* MediaPlayer1;
    QTimer* Timer1;

    // The Open Files window, created after this one.
    TForm2* Form2 = nullptr;

    bool PlayListMode;
    bool RepeatSnapshot;
    int TrackNumber;
    int TrackCount;

    // The window's caption. The window has no title bar, so it is never
    // drawn; the monitor copies it into the application title.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }

    void FormCreate();
    void FormShow();
    void ShapeWindow();
    // The window system's question what lies under the pointer: the band
    // near the top edge answers as a title bar would.
    static HitTestCode HitTest(QPoint screenPos, QPoint windowPos);

    void ImageButton1Click();
    void ImageButton2Click();
    void ImageButton3Click();

    // Playback: choosing and loading tracks, the transport buttons and the
    // monitor that follows the player (playback/).
    void OpenBtnClick();
    void PlayListBtnClick();
    void PlayBtnClick();
    void StopBtnClick();
    void PrevBtnClick();
    void NextBtnClick();
    void LoadTrack(int index);
    void Timer1Timer();
    // A path's last component with A to Z in lower case, as the displays show it.
    static QString TrackName(const QString& fileName);
    // What the desktop's media keys press and read.
    TMprisControls MprisControls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TImageButton* CreateButton(const TFaceButton& layout);
    // The bar counts in int; a length beyond that (bytes of a huge file, a
    // packed CD position) pins it to its end rather than wrapping.
    static int BarValue(qint64 value);
    void SetBarMaximum(qint64 length);
    void LoadChosenTrack(const QString& fileName);
    void OpenTrack(const QString& fileName);
    void ShowLoadedTrack();
    void StepTrack(int step);
    void ShowPlayingPosition();
    void AdvancePlayList();
    void OpenNextEntryAhead();

    QString caption_ = QStringLiteral("Form1");
    TDragBand* dragBand_;
};
