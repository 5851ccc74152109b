// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user meets it: its outline, its dragging band and
// window buttons, the About view, and the error box every failure ends in.
#include "app/face_layout.h"
#include "app/form1.h"
#include "platform/base/errors.h"
#include "platform/controls/image.h"
#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "tests/fixtures/error_boxes.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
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

    // The position bar as the user sees it on the face, its thumb at a value.
    static QImage BarAt(TForm1& form, int value)
    {
        form.TrackBar1->setValue(value);
        return form.grab(form.TrackBar1->geometry()).toImage();
    }
    // The rows in which the bar at one value differs from the bar at another,
    // and in each the differing columns: the two thumbs and what they move.
    static QMap<int, QList<int>> Differences(const QImage& one, const QImage& other)
    {
        QMap<int, QList<int>> rows;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x)
                if (one.pixel(x, y) != other.pixel(x, y))
                    rows[y] << x;
        return rows;
    }
    // The column under the thumb's centre at a value: along the thumb's top
    // row, which shows only the thumbs, against the thumb at the far end.
    static int ThumbCentre(TForm1& form, int value)
    {
        TTrackBar* bar = form.TrackBar1;
        const bool right = value > (bar->minimum() + bar->maximum()) / 2;
        const QImage here = BarAt(form, value);
        const QList<int> top =
            Differences(here, BarAt(form, right ? bar->minimum() : bar->maximum())).first();
        // The first run of columns is the left thumb, the last the right one.
        int first = right ? top.last() : top.first();
        int last = first;
        const int step = right ? -1 : 1;
        while (top.contains(last + step))
            last += step;
        return (first + last) / 2;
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

    // Each picture button, pressed in, shows its pressed picture from the
    // skin, which is drawn for the button's own place on the face.
    void pressedButtonShowsItsPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("picture");
        for (const TFaceButton* button : FaceButtons)
            QTest::newRow(button->hint)
                << button->hint << QStringLiteral(":/skin/%1.png").arg(button->picture);
    }
    void pressedButtonShowsItsPicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, picture);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TImageButton* button = nullptr;
        for (TImageButton* candidate : form.findChildren<TImageButton*>())
            if (candidate->accessibleName() == name)
                button = candidate;
        QVERIFY(button);
        const QImage pressed(picture);
        QCOMPARE(pressed.size(), button->size());
        const auto shown = [&] {
            return form.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage up = shown();
        button->SetDown(true);
        QVERIFY(shown() != up);
        QCOMPARE(shown(), pressed.convertToFormat(QImage::Format_RGB32));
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

    void positionBarShowsItsMarks()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TTrackBar* bar = form.TrackBar1;
        QCOMPARE(bar->maximum(), 20);
        // Below all that the thumb moves: the marks, and the face.
        const int below =
            Differences(BarAt(form, bar->minimum()), BarAt(form, bar->maximum())).lastKey() + 1;
        const QColor mark = bar->palette().color(QPalette::WindowText);
        const QImage shown = BarAt(form, 0);
        QList<int> marked;
        for (int x = 0; x < shown.width(); ++x)
            for (int y = below; y < shown.height(); ++y) {
                const QColor pixel = shown.pixelColor(x, y);
                if (qAbs(pixel.red() - mark.red()) < 24 && qAbs(pixel.green() - mark.green()) < 24
                    && qAbs(pixel.blue() - mark.blue()) < 24) {
                    // Clearly apart from the face beside it.
                    QVERIFY(qAbs(qGray(pixel.rgb()) - qGray(shown.pixel(x + 3, y))) >= 64);
                    marked << x;
                    break;
                }
            }
        QList<int> centres;
        for (int value : {0, 10, 20})
            centres << ThumbCentre(form, value);
        QCOMPARE(marked, centres);
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a period is added") << "No MCI device open"
                                           << "No MCI device open.";
        QTest::newRow("no period after a parenthesis") << "List index out of bounds (-1)"
                                                       << "List index out of bounds (-1)";
        QTest::newRow("no second period") << "Not ready."
                                          << "Not ready.";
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

    void opensAtTheScreensCentre()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.frameGeometry().center(), form.screen()->availableGeometry().center());
    }

    // The monitor sets the position display a hundred times a second. Every
    // text shows in the display at once, and what is painted keeps up to the
    // last text, but never more than once a frame of the screen nor more than
    // 30 times a second.
    void displaysPaintAtMostThirtyTimesASecondAndAlwaysTheLastText()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        struct PaintCounter : QObject {
            QLabel* label;
            int paints = 0;
            QString painted;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint) {
                    ++paints;
                    painted = label->text();
                }
                return false;
            }
        } counter;
        counter.label = form.Label2;
        form.Label2->installEventFilter(&counter);
        QElapsedTimer elapsed;
        elapsed.start();
        for (int position = 1; position <= 40; ++position) {
            const QString text = QStringLiteral("%1:40").arg(position);
            form.Label2->setText(text);
            QCOMPARE(form.Label2->text(), text);
            QCoreApplication::processEvents(); // where Qt would paint at once
        }
        QTRY_COMPARE(counter.painted, QStringLiteral("40:40"));
        const double intervalMs = 1000 / qMin(form.screen()->refreshRate(), 30.0);
        QVERIFY2(
            counter.paints <= elapsed.elapsed() / intervalMs + 1,
            qPrintable(
                QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(elapsed.elapsed())));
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
