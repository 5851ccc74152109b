// SPDX-License-Identifier: GPL-3.0-or-later
// What the player reads from names and headers before GStreamer sees a byte:
// the device kind for a file name, the track a CD track file stands for, the
// layout of a WAV file, and the soundfont MIDI is played with.

#include "platform/media/cda_track.h"
#include "platform/media/device_table.h"
#include "platform/media/sound_font.h"
#include "platform/media/wav_header.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/media_files.h"

#include <QTemporaryDir>
#include <QtTest>

// Hands file names, made-up bytes and temporary folders to DeviceKindOf, CdaTrackOf,
// ParseWavHeader and FindSoundFont, and compares what comes back; no player is opened. Each slot
// ending in _data fills a table, and Qt Test then runs the slot of the same name once for each
// row. QFETCH finds a column by its name, so the names and types in a pair of slots must agree.
// These two declarations let the enums be columns.
Q_DECLARE_METATYPE(DeviceKind)
Q_DECLARE_METATYPE(TMPDeviceTypes)

class TestMediaChoice : public QObject {
    Q_OBJECT
private slots:
    void deviceKind_data();
    void deviceKind();
    void cdaTrack_data();
    void cdaTrack();
    void wavLayout_data();
    void wavLayout();
    void wavRefused_data();
    void wavRefused();
    void soundFont();
};

void TestMediaChoice::deviceKind_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<TMPDeviceTypes>("type");
    QTest::addColumn<DeviceKind>("kind");
    QTest::newRow("mid") << "song.mid" << dtAutoSelect << DeviceKind::Sequencer;
    QTest::newRow("rmi") << "/music/song.rmi" << dtAutoSelect << DeviceKind::Sequencer;
    QTest::newRow("wav") << "a.wav" << dtAutoSelect << DeviceKind::WaveAudio;
    QTest::newRow("avi") << "clip.avi" << dtAutoSelect << DeviceKind::AviVideo;
    QTest::newRow("mpg") << "clip.mpg" << dtAutoSelect << DeviceKind::MpegVideo;
    QTest::newRow("mpeg") << "clip.mpeg" << dtAutoSelect << DeviceKind::MpegVideo;
    QTest::newRow("upper case") << "SONG.MID" << dtAutoSelect << DeviceKind::Sequencer;
    QTest::newRow("mixed case") << "Take.WaV" << dtAutoSelect << DeviceKind::WaveAudio;
    QTest::newRow("unknown") << "song.ogg" << dtAutoSelect << DeviceKind::MpegVideo;
    // Without a dot the whole name is not taken for an extension, so "wav" counts as unknown and
    // gets the same answer as "song.ogg".
    QTest::newRow("no extension") << "wav" << dtAutoSelect << DeviceKind::MpegVideo;
    QTest::newRow("last dot counts") << "a.wav.mid" << dtAutoSelect << DeviceKind::Sequencer;
    QTest::newRow("dotted folder") << "/x.wav/readme" << dtAutoSelect << DeviceKind::MpegVideo;
    QTest::newRow("cd by type") << "Track02.cda" << dtCDAudio << DeviceKind::CdAudio;
    // The chosen type outranks the name: even a .wav is a CD when the type says so, while ".cda"
    // alone, in the next row, does not make one.
    QTest::newRow("cd whatever name") << "song.wav" << dtCDAudio << DeviceKind::CdAudio;
    QTest::newRow("cda auto") << "Track02.cda" << dtAutoSelect << DeviceKind::MpegVideo;
}

void TestMediaChoice::deviceKind()
{
    QFETCH(QString, fileName);
    QFETCH(TMPDeviceTypes, type);
    QFETCH(DeviceKind, kind);
    QCOMPARE(DeviceKindOf(fileName, type), kind);
}

void TestMediaChoice::cdaTrack_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents"); // null: no such file
    QTest::addColumn<int>("track");
    QTest::newRow("header") << "Track01.cda" << CdaBytes(5) << 5;
    QTest::newRow("header, no number in name") << "Song.cda" << CdaBytes(7) << 7;
    QTest::newRow("name") << "Track03.cda" << QByteArray() << 3;
    QTest::newRow("name, upper case") << "TRACK12.CDA" << QByteArray() << 12;
    // A header that cannot be read falls back to the number in the name, just as a missing file
    // does.
    QTest::newRow("name, damaged header") << "Track04.cda" << RandomBytes(44) << 4;
    // QByteArray("") is empty but not null, so this row writes a file of no bytes, while
    // QByteArray() writes none.
    QTest::newRow("name, empty file") << "Track06.cda" << QByteArray("") << 6;
    QTest::newRow("neither") << "Song.cda" << QByteArray() << 1;
    // Tracks count from 1. A 0 in the header is passed over for the name's 2, and a 0 in the name
    // too, in the next row, leaves 1.
    QTest::newRow("track 0 in header") << "Track02.cda" << CdaBytes(0) << 2;
    QTest::newRow("track 0 in name") << "Track00.cda" << QByteArray() << 1;
}

void TestMediaChoice::cdaTrack()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(int, track);
    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    // The test is isNull, not isEmpty; otherwise the empty file would never be written.
    if (!contents.isNull())
        WriteFile(folder.path(), fileName, contents);
    QCOMPARE(CdaTrackOf(path), track);
}

namespace {

// The WAV with its format code replaced.
QByteArray WithFormatCode(QByteArray wav, quint16 code)
{
    // The RIFF header takes 12 bytes and the chunk header 8, so the format code is the two bytes
    // at 20. The array is taken by value, so the caller's stays as it was.
    return wav.replace(20, 2, Le16(code));
}

// The WAV in WAVE_FORMAT_EXTENSIBLE's longer format chunk, whose GUID
// starts with the samples' own format code.
QByteArray Extensible(const QByteArray& wav, quint16 code)
{
    // The leading 22 counts what follows it: 2 + 4 + 2 + 14 bytes.
    const QByteArray extension = Le16(22) + Le16(16) + Le32(4) + Le16(code)
                                 + QByteArray::fromHex("000000001000800000aa00389b71");
    // The chunk grows from 16 bytes to 40 by the 24 of the extension, put in at 36, where the
    // plain chunk ends.
    return WithFormatCode(wav, 0xfffe).replace(16, 4, Le32(40)).insert(36, extension);
}

} // namespace

void TestMediaChoice::wavLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("blockAlign");
    QTest::addColumn<qint64>("dataBytes");
    QTest::addColumn<bool>("plainSamples");
    // Half a second at 8000 Hz is 4000 samples of 2 bytes, so 8000 data bytes in blocks of 2.
    const WavFormat mono{500, 8000, 1, 16};
    const WavFormat stereo{250, 44100, 2, 16};
    const WavFormat eightBit{300, 11025, 1, 8};
    QTest::newRow("mono") << WavBytes(mono) << 2 << WavDataBytes(mono) << true;
    QTest::newRow("stereo") << WavBytes(stereo) << 4 << WavDataBytes(stereo) << true;
    QTest::newRow("8 bit") << WavBytes(eightBit) << 1 << WavDataBytes(eightBit) << true;
    QTest::newRow("truncated") << TruncatedWavBytes(stereo, 1000) << 4 << qint64(1000) << true;
    // 1003 bytes hold 250 whole blocks of 4; the 3 bytes left over are not counted.
    QTest::newRow("truncated mid-block")
        << TruncatedWavBytes(stereo, 1003) << 4 << qint64(1000) << true;
    QTest::newRow("lying sizes") << LyingSizesWavBytes(mono) << 2 << WavDataBytes(mono) << true;
    QByteArray streamed = WavBytes(mono);
    streamed.replace(40, 4, QByteArray(4, '\0')); // data size never filled in
    QTest::newRow("data size left 0") << streamed << 2 << WavDataBytes(mono) << true;
    QByteArray withList = WavBytes(mono);
    // 4 bytes of name, 4 of size, 5 of contents and 1 of padding make 14. A parser that forgets
    // the padding looks for the next chunk one byte early.
    withList.insert(36, QByteArray("LIST\x05\0\0\0abcde\0", 14)); // odd size, padded
    QTest::newRow("chunk before data") << withList << 2 << WavDataBytes(mono) << true;
    // Which samples GStreamer's parser passes on as they are, and which need
    // a decoder.
    QTest::newRow("floating point")
        << WithFormatCode(WavBytes(mono), 3) << 2 << WavDataBytes(mono) << true;
    QTest::newRow("a-law") << WithFormatCode(WavBytes(mono), 6) << 2 << WavDataBytes(mono) << false;
    QTest::newRow("extensible, integers")
        << Extensible(WavBytes(mono), 1) << 2 << WavDataBytes(mono) << true;
    QTest::newRow("extensible, mp3")
        << Extensible(WavBytes(mono), 0x55) << 2 << WavDataBytes(mono) << false;
}

void TestMediaChoice::wavLayout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, blockAlign);
    QFETCH(qint64, dataBytes);
    QFETCH(bool, plainSamples);
    const std::optional<WavLayout> layout = ParseWavHeader(bytes, bytes.size());
    // A failed check returns from the test, so the lines below never read an empty optional.
    QVERIFY(layout);
    QCOMPARE(layout->blockAlign, blockAlign);
    QCOMPARE(layout->dataBytes, dataBytes);
    QCOMPARE(layout->plainSamples, plainSamples);
}

void TestMediaChoice::wavRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << RandomBytes(4000);
    QTest::newRow("absurd format") << AbsurdFormatWavBytes();
    // The format fields run from byte 20 to 36, so 30 bytes end inside them, while 36 end right
    // behind them.
    QTest::newRow("header only, cut in format") << WavBytes().left(30);
    QTest::newRow("no data chunk") << WavBytes().left(36);
    QByteArray dataFirst = WavBytes();
    dataFirst.replace(12, 4, "junk");
    QTest::newRow("data before format") << dataFirst;
    QByteArray huge = WavBytes();
    // Little-endian 0xfffffff0. Added to the chunk's start at 20 in 32 bits it would wrap round to
    // 4 and seem to lie within the file.
    huge.replace(16, 4, QByteArray("\xf0\xff\xff\xff", 4)); // format chunk size
    QTest::newRow("format chunk past the end") << huge;
    QTest::newRow("midi") << MidiBytes();
}

void TestMediaChoice::wavRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!ParseWavHeader(bytes, bytes.size()));
}

void TestMediaChoice::soundFont()
{
    QTemporaryDir empty, one, several;
    WriteFile(one.path(), "Only.sf2", "x");
    WriteFile(several.path(), "A.sf2", "x");
    WriteFile(several.path(), "default-GM.sf2", "x");
    WriteFile(several.path(), "notes.txt", "x");
    QCOMPARE(FindSoundFont({empty.path()}), QString());
    // A folder without a soundfont is passed over for the next one.
    QCOMPARE(FindSoundFont({empty.path(), one.path()}), one.filePath("Only.sf2"));
    // The first folder that has a soundfont wins, and within it default-GM.sf2 is preferred to
    // A.sf2, although that sorts first.
    QCOMPARE(FindSoundFont({several.path(), one.path()}), several.filePath("default-GM.sf2"));
}

// These checks need no widgets, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestMediaChoice)
#include "test_media_choice.moc"
