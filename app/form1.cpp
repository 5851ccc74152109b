// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"

#include "app/about_text.h"
#include "app/face_layout.h"
#include "app/mpris.h"
#include "platform/controls/image.h"
#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "platform/window/drag_band.h"
#include "platform/window/form.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/regions.h"

#include <QTimer>

namespace {

// The skin's displays: lime on the dark fields of the face. Screen readers
// read a display's text as its name: what it is goes in its description.
TDisplay* CreateDisplay(QWidget* parent, QRect geometry, const QString& text,
                        const QString& description, Qt::Alignment align)
{
    auto* label = new TDisplay(parent, text, description);
    label->setGeometry(geometry);
    // Fixed in size, a label does not ask its window to lay out anew at
    // every change of its text, a hundred times a second while playing.
    label->setFixedSize(geometry.size());
    label->setAlignment(align | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0xff, 0x00));
    label->setPalette(palette);
    return label;
}

// The About picture's text as a screen reader reads it: its lines one after
// the other, and the dots between their items read as commas.
QString AboutDescription()
{
    QStringList lines;
    for (const char* line : {AboutText.title, AboutText.kinds, AboutText.version}) {
        QStringList items = QString::fromUtf8(line).split(QChar(0x00b7));
        for (QString& item : items)
            item = item.trimmed();
        lines << items.join(QStringLiteral(", "));
    }
    return lines.join(QStringLiteral(". ")) + QLatin1Char('.');
}

} // namespace

TForm1::TForm1() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setFixedSize(FaceWindowSize);
    // Translucent only where the outline would not cut the pixels: a
    // translucent window blends every repaint into a full-depth image.
    setAttribute(Qt::WA_TranslucentBackground, !OutlineCutsPixels());
    // "MS Sans Serif" is not on Linux desktops; Qt falls back to the first
    // family that is, at the same pixel height.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(TApplication::Instance().Title());
    new TFramePacer(this);
    connect(&TApplication::Instance(), &TApplication::TitleChanged, this, &QWidget::setWindowTitle);

    Image1 = new TImage(this);
    Image1->SetPicture(QStringLiteral(":/skin/face.png"));
    Label1 = CreateDisplay(this, TrackDisplay, QStringLiteral("__"), QStringLiteral("Track"),
                           Qt::AlignLeft);
    Label2 = CreateDisplay(this, PositionDisplay, QStringLiteral("0000:0000"),
                           QStringLiteral("Position and length"), Qt::AlignHCenter);
    ImageButton1 = CreateButton(MinimizeButton);
    ImageButton2 = CreateButton(AboutButton);
    ImageButton2->SetCheckBtn(true);
    ImageButton3 = CreateButton(ExitButton);
    // Only the window buttons show a hint; the others' names are on the face.
    for (TImageButton* button : {ImageButton1, ImageButton2, ImageButton3})
        button->setToolTip(button->accessibleName());
    PlayBtn = CreateButton(PlayButton);
    PlayBtn->SetCheckBtn(true);
    PlayBtn->SetGroupIndex(1);
    StopBtn = CreateButton(StopButton);
    StopBtn->SetGroupIndex(1);
    PrevBtn = CreateButton(PrevButton);
    NextBtn = CreateButton(NextButton);
    ContBtn = CreateButton(RepeatButton);
    ContBtn->SetCheckBtn(true);
    for (TImageButton* button : {PlayBtn, StopBtn, PrevBtn, NextBtn, ContBtn})
        button->setEnabled(false);
    OpenBtn = CreateButton(OpenButton);
    PlayListBtn = CreateButton(PlayListButton);
    Image2 = new TImage(this);
    Image2->SetPicture(QStringLiteral(":/skin/about.png"));
    Image2->setAccessibleName(QStringLiteral("About Tunovar"));
    Image2->setAccessibleDescription(AboutDescription());
    Image2->move(AboutPicture.topLeft());
    Image2->hide();

    TrackBar1 = new TTrackBar(this);
    TrackBar1->setGeometry(PositionBar);
    TrackBar1->setRange(0, 20);
    TrackBar1->setFocusPolicy(Qt::ClickFocus); // no tab stop, but a click takes the focus
    TrackBar1->setAccessibleName(QStringLiteral("Position"));
    // Ticks and groove in the skin's colours, so they read on its dark deck.
    QPalette barColours = TrackBar1->palette();
    barColours.setColor(QPalette::WindowText, QColor(0x9a, 0xa4, 0x9a));
    barColours.setColor(QPalette::Window, QColor(0x20, 0x24, 0x26));
    barColours.setColor(QPalette::Button, QColor(0xb8, 0xbe, 0xc4));
    barColours.setColor(QPalette::Highlight, QColor(0x2e, 0xb8, 0x2e));
    TrackBar1->setPalette(barColours);

    MediaPlayer1 = new TMediaPlayer(this);
    MediaPlayer1->setGeometry(PlayerControl);

    Timer1 = new QTimer(this);
    Timer1->setInterval(10);

    dragBand_ = new TDragBand(
        this, [this](QPoint screenPos) { return HitTest(screenPos, mapToGlobal(QPoint(0, 0))); },
        {Image1, Label1, Label2, ImageButton1, ImageButton2, ImageButton3, PlayBtn, StopBtn,
         PrevBtn, NextBtn, ContBtn, OpenBtn, PlayListBtn, Image2});

    connect(ImageButton1, &TImageButton::Click, this, Guarded(this, &TForm1::ImageButton1Click));
    connect(ImageButton2, &TImageButton::Click, this, Guarded(this, &TForm1::ImageButton2Click));
    connect(ImageButton3, &TImageButton::Click, this, Guarded(this, &TForm1::ImageButton3Click));
    connect(OpenBtn, &TImageButton::Click, this, Guarded(this, &TForm1::OpenBtnClick));
    connect(PlayListBtn, &TImageButton::Click, this, Guarded(this, &TForm1::PlayListBtnClick));
    connect(PlayBtn, &TImageButton::Click, this, Guarded(this, &TForm1::PlayBtnClick));
    connect(StopBtn, &TImageButton::Click, this, Guarded(this, &TForm1::StopBtnClick));
    connect(PrevBtn, &TImageButton::Click, this, Guarded(this, &TForm1::PrevBtnClick));
    connect(NextBtn, &TImageButton::Click, this, Guarded(this, &TForm1::NextBtnClick));
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TForm1::Timer1Timer));

    CentreOnScreen(this);
    FormCreate();
}

TImageButton* TForm1::CreateButton(const TFaceButton& layout)
{
    auto* button = new TImageButton(this);
    button->setGeometry(layout.rect);
    button->SetGlyphDown(QStringLiteral(":/skin/%1.png").arg(QLatin1String(layout.picture)));
    button->setAccessibleName(QLatin1String(layout.hint));
    return button;
}

TMprisControls TForm1::MprisControls()
{
    return {.mainWindow = this,
            .player = MediaPlayer1,
            .play = PlayBtn,
            .stop = StopBtn,
            .previous = PrevBtn,
            .next = NextBtn,
            .repeat = ContBtn,
            .exit = ImageButton3,
            .trackName = &TrackName,
            .playListMode = [this] { return PlayListMode; }};
}

void TForm1::FormCreate()
{
    PlayListMode = false;
    RepeatSnapshot = false;
    TrackNumber = 1;
    TrackCount = 1;
}

void TForm1::showEvent(QShowEvent* event)
{
    GuardShow(event, [this] { FormShow(); });
    QWidget::showEvent(event);
}

void TForm1::FormShow()
{
    ShapeWindow();
    MediaPlayer1->setFocus();
    TApplication::Instance().HideTaskbarEntry(this);
}

void TForm1::ShapeWindow()
{
    const QRect& outline = FaceOutline;
    const QRegion region =
        CreateRoundRectRgn(outline.left(), outline.top(), outline.left() + outline.width(),
                           outline.top() + outline.height(), FaceCornerSize, FaceCornerSize);
    if (region.isEmpty())
        return;
    if (!SetWindowRgn(this, region, true))
        TApplication::Instance().MessageBox(QStringLiteral("SetWindowRgn failed!"));
}

HitTestCode TForm1::HitTest(QPoint screenPos, QPoint windowPos)
{
    return BandHitTest(screenPos, windowPos, FaceDragBand);
}

void TForm1::ImageButton1Click()
{
    TApplication::Instance().Minimize(this);
}

void TForm1::ImageButton2Click()
{
    if (ImageButton2->Down()) {
        Image2->move(FacePicture.topLeft());
        Image1->hide();
        TrackBar1->hide();
        Image2->show();
        ImageButton2->raise();
    } else {
        Image2->hide();
        Image1->show();
        TrackBar1->show();
        Image2->move(Image2->x(), AboutPictureAwayTop);
    }
}

void TForm1::ImageButton3Click()
{
    close();
}
