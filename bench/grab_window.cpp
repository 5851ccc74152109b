// SPDX-License-Identifier: GPL-3.0-or-later
// Grabs what the X server shows of the main window in a row of settled
// states, one PNG each, so that two builds can be compared pixel for pixel
// (compare -metric AE). A scripted device gives the exact same texts and bar
// in both.
//
//   grab_window FOLDER      (needs an X display; see grab_window.sh)
#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/scripted_device.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

// What the server shows over the window's frame once every change is painted.
void Grab(TForm1& form1, const QString& path)
{
    form1.Timer1Timer();
    QTest::qWait(300); // the window system's own pace: no condition to wait for
    const QRect frame = form1.frameGeometry();
    const QPixmap shown =
        form1.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shown.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char* argv[])
{
    TApplication::SetUpWindowSystem();
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    devices.Script(QStringLiteral("/music/Song.WAV"), {1000, 176400, {}});
    form1.show();
    if (!QTest::qWaitForWindowExposed(&form1))
        return 1;
    Grab(form1, folder + QStringLiteral("/fresh.png"));

    windows.ChoosePlayList({QStringLiteral("/music/Song.WAV")});
    Grab(form1, folder + QStringLiteral("/loaded.png"));
    form1.PlayBtnClick();
    form1.Timer1->stop(); // every grab below is one tick, made by Grab
    for (const qint64 position : {0, 125, 500, 999, 1000}) {
        devices.Current()->MoveTo(position);
        Grab(form1, folder + QStringLiteral("/playing-%1.png").arg(position));
    }
    form1.ContBtn->SetDown(true);
    Grab(form1, folder + QStringLiteral("/repeat.png"));
    form1.ImageButton2->SetDown(true);
    form1.ImageButton2Click();
    Grab(form1, folder + QStringLiteral("/about.png"));
    form1.ImageButton2->SetDown(false);
    form1.ImageButton2Click();
    Grab(form1, folder + QStringLiteral("/about-off.png"));
    form1.StopBtnClick();
    form1.Label1->setText(QStringLiteral("Finished!"));
    form1.Label2->setText(QStringLiteral("0000:0000"));
    Grab(form1, folder + QStringLiteral("/finished.png"));
    return 0;
}
