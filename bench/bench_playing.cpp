// One side of playing.sh: the player's two windows, made as start-up makes
// them and shown, play one file as a user plays it (PlayList, the file, OK,
// Play) with the 10 ms monitor running, until it has played to its end.
//
//   bench_playing FILE [SINK]        SINK: "fakesink sync=true" unless given
#include "platform/image_button.h"
#include "platform/media/process_setup.h"
#include "tests/fixtures/player_windows.h"

#include <QApplication>

int main(int argc, char** argv)
{
    SetUpMediaProcess();
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SINK]\n", argv[0]);
        return 2;
    }
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(argc > 2 ? argv[2] : "fakesink sync=true");
    form1.show();
    windows.ChoosePlayList({QString::fromLocal8Bit(argv[1])});
    form1.PlayBtnClick();
    // The monitor releases Play when the player stops at the end.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!form1.PlayBtn->Down())
            application.quit();
    });
    look.start(250);
    return application.exec();
}
