// The main window as the user meets it: its outline, its dragging band and
// window buttons, the About view, and the error box every failure ends in.
#include "app/form1.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/image.h"
#include "platform/image_button.h"
#include "platform/media/media_player.h"
#include "tests/fixtures/error_boxes.h"

#include <QLabel>
#include "platform/track_bar.h"
#include <QTest>
#include <QWindow>

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // A press at a window position, a move by (30, 20) and a release there:
    // whether the window followed, and whether the Minimize button went down.
    struct PressResult {
        bool moved;
        bool minimizeDown;
    };
    PressResult PressAndDrag(TForm1& form, QPoint at)
    {
        QWindow* window = form.windowHandle();
        const QPoint before = form.pos();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        const bool down = form.ImageButton1->Down();
        QTest::mouseMove(window, at + QPoint(30, 20));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(30, 20));
        return {form.pos() != before, down};
    }

private slots:
    void dragBand_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("drags");
        QTest::addColumn<bool>("pressesMinimize");
        QTest::newRow("left of the band") << QPoint(11, 10) << false << false;
        QTest::newRow("right of the band") << QPoint(360, 10) << false << false;
        QTest::newRow("top-left corner of the band") << QPoint(12, 8) << true << false;
        QTest::newRow("Minimize's top rows") << QPoint(330, 17) << true << false;
        QTest::newRow("Minimize below the band") << QPoint(330, 25) << false << true;
        QTest::newRow("below the band") << QPoint(200, 20) << false << false;
    }
    void dragBand()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, drags);
        QFETCH(bool, pressesMinimize);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const PressResult result = PressAndDrag(form, at);
        QCOMPARE(result.moved, drags);
        QCOMPARE(result.minimizeDown, pressesMinimize);
    }

    void outlineCutsCornersAndEdges_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("inside");
        QTest::newRow("top-left corner") << QPoint(4, 4) << false;
        QTest::newRow("inside the top-left curve") << QPoint(7, 7) << true;
        QTest::newRow("bottom-right corner") << QPoint(396, 116) << false;
        QTest::newRow("inside the bottom-right curve") << QPoint(394, 114) << true;
        QTest::newRow("left edge, outside") << QPoint(1, 60) << false;
        QTest::newRow("left edge, inside") << QPoint(2, 60) << true;
        QTest::newRow("right edge, inside") << QPoint(397, 60) << true;
        QTest::newRow("right edge, outside") << QPoint(398, 60) << false;
        QTest::newRow("bottom edge, outside") << QPoint(200, 118) << false;
    }
    void outlineCutsCornersAndEdges()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, inside);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Outside the outline nothing takes the mouse, and nothing shows.
        QCOMPARE(form.mask().contains(at), inside);
        const QImage shown = form.grab().toImage();
        QCOMPARE(qAlpha(shown.pixel(at)) != 0, inside);
    }

    void aboutTwiceReturnsToTheFace()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWindow* window = form.windowHandle();
        const QPoint about = form.ImageButton2->geometry().center() + QPoint(0, 5);
        QTest::mouseClick(window, Qt::LeftButton, {}, about);
        QVERIFY(form.Image2->isVisible());
        QCOMPARE(form.Image2->pos(), QPoint(0, 0));
        QVERIFY(!form.TrackBar1->isVisible());
        // The picture covers the transport buttons; only About still answers.
        QCOMPARE(form.childAt(form.PlayListBtn->geometry().center()), form.Image2);
        QCOMPARE(form.childAt(about), form.ImageButton2);

        QTest::mouseClick(window, Qt::LeftButton, {}, about);
        QVERIFY(!form.Image2->isVisible());
        QVERIFY(form.Image1->isVisible());
        QVERIFY(form.TrackBar1->isVisible());
        QVERIFY(form.Image2->y() >= form.height());
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a period is added") << "No MCI device open" << "No MCI device open.";
        QTest::newRow("no period after a parenthesis")
            << "List index out of bounds (-1)" << "List index out of bounds (-1)";
        QTest::newRow("no second period") << "Not ready." << "Not ready.";
    }
    void errorBoxText()
    {
        QFETCH(QString, raised);
        QFETCH(QString, shown);
        ErrorBoxes boxes;
        bool after = false;
        TApplication::Guard([&] {
            throw EMCIDeviceError(raised);
            after = true;
        });
        QCOMPARE(boxes.texts, QStringList{shown});
        QCOMPARE(boxes.captions, QStringList{TApplication::Instance().Title()});
        QVERIFY(!after);
    }

    void spaceWithNothingLoadedShowsTheError()
    {
        ErrorBoxes boxes;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(QApplication::focusWidget(), form.MediaPlayer1);
        QTest::keyClick(form.MediaPlayer1, Qt::Key_Space);
        QCOMPARE(boxes.texts, QStringList{"No MCI device open."});
    }

    void minimizeAndRestoreKeepThePlace()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.move(120, 90);
        QVERIFY(!TApplication::Instance().TaskbarEntryShown());
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(333, 30));
        QTRY_VERIFY(form.isMinimized());
        QVERIFY(TApplication::Instance().TaskbarEntryShown());
        TApplication::Instance().Restore(&form);
        QTRY_VERIFY(!form.isMinimized());
        QCOMPARE(form.pos(), QPoint(120, 90));
        QVERIFY(TApplication::Instance().TaskbarEntryShown());
    }

    void exitClosesTheWindow()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(375, 30));
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
