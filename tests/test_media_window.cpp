// SPDX-License-Identifier: GPL-3.0-or-later
// Video plays in a window that closes with the device: the player's own, or
// a named sink's. The test runs its own X server (Xvfb) so that a sink's own
// window has a display to open on, whatever the test run's Qt platform is.

#include "platform/player/media_player.h"
#include "platform/player/video_window.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/x_server.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

class TestMediaWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void videoWindowLivesWithTheDevice_data();
    void videoWindowLivesWithTheDevice();
    void playersWindowTakesItsKeysWithoutASessionBus();
    void videoFitsTheScreen_data();
    void videoFitsTheScreen();
    void videoOpenedAheadShowsAtItsTurn();

private:
    // Top-level windows shown on the X server.
    int ShownWindows();

    QTemporaryDir noBus_;
    const XServer server_;
    xcb_connection_t* display_ = nullptr;
};

void TestMediaWindow::initTestCase()
{
    // A session bus that is not there: the screen saver cannot be asked.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(noBus_.filePath("bus")));
    QVERIFY(!server_.Display().isEmpty());
    const QByteArray display = server_.Display();
    qputenv("DISPLAY", display);
    display_ = xcb_connect(display.constData(), nullptr);
    QVERIFY(!xcb_connection_has_error(display_));
}

void TestMediaWindow::cleanupTestCase()
{
    if (display_)
        xcb_disconnect(display_);
}

int TestMediaWindow::ShownWindows()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(display_)).data->root;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(display_, xcb_query_tree(display_, root), nullptr);
    int shown = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            display_, xcb_get_window_attributes(display_, children[i]), nullptr);
        shown += attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
    }
    free(tree);
    return shown;
}

void TestMediaWindow::videoWindowLivesWithTheDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("avi") << "clip.avi";
    QTest::newRow("mpeg") << "clip.mpg";
}

void TestMediaWindow::videoWindowLivesWithTheDevice()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    TMediaPlayer player(nullptr);
    player.SetAudioSink(QStringLiteral("fakesink sync=true"));
    // The plain X sink: the same kind of window as the system's choice, without
    // an OpenGL driver's threads on a server that has no graphics card.
    player.SetVideoSink(QStringLiteral("ximagesink"));
    player.SetFileName(name.endsWith(".avi") ? WriteAvi(folder.path(), name)
                                             : WriteMpeg(folder.path(), name));
    QCOMPARE(ShownWindows(), 0);
    player.Open();
    player.Play();
    QTRY_COMPARE(ShownWindows(), 1);
    player.Close();
    QTRY_COMPARE(ShownWindows(), 0);
}

void TestMediaWindow::playersWindowTakesItsKeysWithoutASessionBus()
{
    QTemporaryDir folder;
    ErrorBoxes boxes;
    TMediaPlayer player(nullptr);
    player.SetAudioSink(QStringLiteral("fakesink sync=true"));
    player.SetFileName(WriteAvi(folder.path(), QStringLiteral("Clip.avi"), 100));
    player.Open();
    player.Play();
    auto* video = player.findChild<TVideoWindow*>();
    QTRY_VERIFY(video->isVisible());
    QCOMPARE(video->windowTitle(), QStringLiteral("Clip.avi"));
    // Right selects Pause, Space runs it, as in the main window.
    QTest::keyClick(video, Qt::Key_Right);
    QTest::keyClick(video, Qt::Key_Space);
    QCOMPARE(player.SelectedButton(), btPause);
    QCOMPARE(player.Mode(), mpPaused);
    player.Close();
    QVERIFY(!video->isVisible());
    QCOMPARE(boxes.texts, QStringList());
}

void TestMediaWindow::videoFitsTheScreen_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("small") << QSize(320, 240);
    QTest::newRow("square, larger than any screen") << QSize(4096, 4096);
    QTest::newRow("wide") << QSize(4096, 1024);
    QTest::newRow("tall") << QSize(1024, 4096);
}

void TestMediaWindow::videoFitsTheScreen()
{
    QFETCH(QSize, picture);
    QTemporaryDir folder;
    TMediaPlayer player(nullptr);
    player.SetAudioSink(QStringLiteral("fakesink sync=true"));
    player.SetFileName(WriteAviOfSize(folder.path(), QStringLiteral("big.avi"), picture));
    player.Open();
    player.Play();
    auto* video = player.findChild<TVideoWindow*>();
    QTRY_VERIFY(video->isVisible());
    const QScreen* screen = video->screen();
    const QSize area = screen->availableGeometry().size();
    const QSize largest = area * screen->devicePixelRatio();
    // What the screen can show is what GStreamer hands over, and no more.
    const QSize frame = video->FrameSize();
    const QSize expected = picture.boundedTo(largest) == picture
                               ? picture
                               : picture.scaled(largest, Qt::KeepAspectRatio);
    QVERIFY2(qAbs(frame.width() - expected.width()) <= 1
                 && qAbs(frame.height() - expected.height()) <= 1,
             qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
    const QSize window = video->size();
    QVERIFY(window.width() <= area.width() && window.height() <= area.height());
    QVERIFY(window.width() == area.width() || window.height() == area.height()
            || window == picture);
    // The picture's shape, to a pixel's rounding.
    QVERIFY2(qAbs(window.width() * picture.height() - window.height() * picture.width())
                 <= qMax(picture.width(), picture.height()),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    player.Close();
}

void TestMediaWindow::videoOpenedAheadShowsAtItsTurn()
{
    // A play list's next video opens while the one before plays, as the
    // monitor has it; pictures of their own sizes tell whose frame shows.
    QTemporaryDir folder;
    TMediaPlayer player(nullptr);
    player.SetAudioSink(QStringLiteral("fakesink sync=true"));
    player.SetFileName(WriteAviOfSize(folder.path(), QStringLiteral("a.avi"), {320, 240}, 5));
    const QString next = WriteAviOfSize(folder.path(), QStringLiteral("b.avi"), {160, 120});
    const QString changed = WriteAviOfSize(folder.path(), QStringLiteral("c.avi"), {160, 120});
    player.Open();
    player.Play();
    auto* video = player.findChild<TVideoWindow*>();
    QTRY_VERIFY(video->isVisible());
    QCOMPARE(video->FrameSize(), QSize(320, 240));
    player.OpenAhead(next);
    QTRY_COMPARE(player.Mode(), mpStopped);
    player.OpenAhead(next); // as the monitor's next tick asks: the medium gets ready
    QVERIFY(video->isVisible());
    QCOMPARE(video->FrameSize(), QSize(320, 240));
    player.SetFileName(next);
    player.Open();
    QCOMPARE(video->FrameSize(), QSize(160, 120));
    player.Play();
    QTRY_VERIFY(video->isVisible());
    QTRY_VERIFY(player.Position() > 0);
    // The one that ended goes down behind it and leaves the window shown.
    QCoreApplication::processEvents();
    QVERIFY(video->isVisible());

    // A file written anew after it was opened ahead plays as it is now.
    player.OpenAhead(changed);
    QTRY_COMPARE(player.Mode(), mpStopped);
    WriteAviOfSize(folder.path(), QStringLiteral("c.avi"), {200, 100}, 50);
    player.SetFileName(changed);
    player.Open();
    QCOMPARE(video->FrameSize(), QSize(200, 100));
    // Closed as it plays, with the next one opened ahead, it goes at once.
    player.Play();
    QTRY_VERIFY(video->isVisible());
    player.OpenAhead(next);
    player.Close();
    QVERIFY(!video->isVisible());
}

QTEST_MAIN(TestMediaWindow)
#include "test_media_window.moc"
