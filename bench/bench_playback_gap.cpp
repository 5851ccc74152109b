// SPDX-License-Identifier: GPL-3.0-or-later
// The silence between play-list entries: a long list of short WAVs played
// through to "Finished!" with the real player control and the monitor.
//
//   bench_playback_gap [ENTRIES] [MILLISECONDS] [SINK]      (see peers/playback.sh)
//
// Each entry plays from its start in real time (a synchronised sink), so it
// ends one entry length after it was started; the gap before the next entry
// is the time between their starts less that length. A fixed delay between
// a start and the first sound heard cancels out.
#include "platform/media/device_table.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The real device, noting when it is told to play.
class TimedDevice : public MediaDevice {
public:
    TimedDevice(std::unique_ptr<MediaDevice> device, std::vector<Clock::time_point>& starts)
        : device_(std::move(device)), starts_(starts)
    {
    }
    void Open(const QString& fileName) override { device_->Open(fileName); }
    void Play() override
    {
        starts_.push_back(Clock::now());
        device_->Play();
    }
    void Pause() override { device_->Pause(); }
    void Stop() override { device_->Stop(); }
    void Seek(qint64 position) override { device_->Seek(position); }
    TMPModes Mode() override { return device_->Mode(); }
    qint64 Position() override { return device_->Position(); }
    qint64 Length() override { return device_->Length(); }
    TMPTimeFormats TimeFormat() const override { return device_->TimeFormat(); }
    bool SetTimeFormat(TMPTimeFormats format) override { return device_->SetTimeFormat(format); }
    void Previous() override { device_->Previous(); }
    void Next() override { device_->Next(); }
    void Step(int direction) override { device_->Step(direction); }
    void Eject() override { device_->Eject(); }

private:
    std::unique_ptr<MediaDevice> device_;
    std::vector<Clock::time_point>& starts_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 60;
    const int milliseconds = argc > 2 ? std::atoi(argv[2]) : 200;
    const QString sink =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("fakesink sync=true");

    QTemporaryDir folder;
    QStringList list;
    for (int i = 0; i < entries; ++i)
        list << WriteWav(folder.path(), QStringLiteral("%1.wav").arg(i, 4, 10, QLatin1Char('0')),
                         {milliseconds, 44100, 2, 16});

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    std::vector<Clock::time_point> starts;
    form1.MediaPlayer1->SetAudioSink(sink);
    form1.show();
    form1.MediaPlayer1->SetDeviceFactory(
        [&starts](const QString& fileName, TMPDeviceTypes type, const DeviceSettings& settings) {
            return std::make_unique<TimedDevice>(CreateDevice(fileName, type, settings), starts);
        });
    windows.ChoosePlayList(list);
    form1.PlayBtnClick();
    if (!QTest::qWaitFor([&] { return form1.Label1->text() == QLatin1String("Finished!"); },
                         entries * (milliseconds + 1000)))
        qFatal("the play list did not finish");

    if (starts.size() < 2)
        qFatal("a gap needs two entries or more");
    std::vector<double> gaps;
    for (size_t i = 1; i < starts.size(); ++i)
        gaps.push_back(std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count()
                       - milliseconds);
    std::sort(gaps.begin(), gaps.end());
    std::printf("%d entries of %d ms WAV (44.1 kHz stereo), sink \"%s\"\n", entries, milliseconds,
                qPrintable(sink));
    std::printf("gap between entries, ms: median %.1f  min %.1f  90%% %.1f  max %.1f  (%zu gaps)\n",
                gaps[gaps.size() / 2], gaps.front(), gaps[gaps.size() * 9 / 10], gaps.back(),
                gaps.size());
}
