// SPDX-License-Identifier: GPL-3.0-or-later
// The LED text buttons: their looks, and clicks only while enabled.
#include "platform/controls/access_btn.h"
#include "tests/fixtures/pointer.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

// Puts a TAccessBtn through synthesized mouse events, setEnabled and its accessibility action, and
// checks the look it reports, the pixels it paints and how often it emits Click. The static
// helpers grab the button and judge pixels at fixed offsets, so they fit the size, caption and
// blue light that Window sets up. Each test builds a Window of its own, so no state passes from
// one test to the next.
class TestAccessBtn : public QObject {
    Q_OBJECT

private:
    // The centre of the indicator light, as the user sees it.
    static QColor Light(TAccessBtn& button)
    {
        // With the 15 pixel height that Window sets, this reads the pixel at (8, 7); grab()
        // renders the button anew, so its state at this moment counts.
        return button.grab().toImage().pixelColor(8, button.height() / 2);
    }
    static bool LightOn(TAccessBtn& button)
    {
        const QColor light = Light(button);
        // Blue must be strong and stand out from red: (100, 170, 255) counts as lit, while white
        // fails because its red is just as high.
        return light.blue() > 200 && light.blue() > light.red() + 40;
    }
    // Whether any caption pixel is lighter than the button's face: the
    // engraved caption's light copy.
    static bool CaptionEngraved(TAccessBtn& button)
    {
        const QImage shown = button.grab().toImage();
        // The palette's Button colour stands for the face, and a pixel must be over 8 grey levels
        // lighter to count: on a face of 192, from 201 up.
        const int face = qGray(button.palette().color(QPalette::Button).rgb());
        // Starting at column 20 leaves out the light, which would otherwise pass for a light
        // caption pixel.
        for (int x = 20; x < shown.width() - 2; ++x)
            for (int y = 3; y < shown.height() - 3; ++y)
                if (qGray(shown.pixel(x, y)) > face + 8)
                    return true;
        return false;
    }

    // How far the caption's darkest pixel stands from the face, which fills
    // most of the caption's box: how strongly the caption reads. The box
    // ends where the face's rounded end begins.
    static int CaptionContrast(const QImage& shown)
    {
        QHash<QRgb, int> counts;
        int darkest = 255;
        // At 62 by 15 the box covers columns 20 to 54 and rows 3 to 11.
        for (int x = 20; x < shown.width() - shown.height() / 2; ++x)
            for (int y = 3; y < shown.height() - 3; ++y) {
                ++counts[shown.pixel(x, y)];
                darkest = qMin(darkest, qGray(shown.pixel(x, y)));
            }
        // The commonest colour wins. value() yields 0 for a colour that was not counted, so the
        // first entry replaces this starting value.
        QRgb face = 0;
        for (auto count = counts.cbegin(); count != counts.cend(); ++count)
            if (count.value() > counts.value(face))
                face = count.key();
        // A face of 192 with a darkest pixel of 40 gives 152; a caption that cannot be seen gives
        // 0.
        return qGray(face) - darkest;
    }

    struct Window {
        QWidget window;
        // Owned by the window as its child; window has to stay declared first, since this
        // initializer takes its address.
        TAccessBtn* button = new TAccessBtn(&window);
        Window()
        {
            button->setGeometry(10, 10, 62, 15);
            button->SetCaption(QStringLiteral("Delete"));
            button->SetLedColor(ledBlue);
            window.resize(100, 40);
            window.show();
        }
    };

private slots:
    void idleShowsItsLight()
    {
        Window w;
        QCOMPARE(w.button->Look(), alIdle);
        QVERIFY(LightOn(*w.button));
        QVERIFY(!CaptionEngraved(*w.button));
        QCOMPARE(w.button->focusPolicy(), Qt::NoFocus);
    }

    void pressedPutsTheLightOutAndClicksOnRelease()
    {
        Window w;
        QSignalSpy clicks(w.button, &TAccessBtn::Click);
        QTest::mousePress(w.button, Qt::LeftButton);
        QCOMPARE(w.button->Look(), alPressed);
        QVERIFY(!LightOn(*w.button));
        QCOMPARE(clicks.count(), 0);
        QTest::mouseRelease(w.button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(LightOn(*w.button));
    }

    void releaseOutsideDoesNotClick()
    {
        Window w;
        QSignalSpy clicks(w.button, &TAccessBtn::Click);
        QTest::mousePress(w.button, Qt::LeftButton);
        // Column 200 lies far beyond the 62 pixel width, so the button is still held down but the
        // pointer is off it.
        QTest::mouseMove(w.button, QPoint(200, 5));
        QCOMPARE(w.button->Look(), alIdle);
        QTest::mouseRelease(w.button, Qt::LeftButton, {}, QPoint(200, 5));
        QCOMPARE(clicks.count(), 0);
    }

    void disabledIsEngravedDarkAndDeaf()
    {
        Window w;
        QSignalSpy clicks(w.button, &TAccessBtn::Click);
        w.button->setEnabled(false);
        QCOMPARE(w.button->Look(), alDisabled);
        QVERIFY(!LightOn(*w.button));
        QVERIFY(CaptionEngraved(*w.button));
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);

        w.button->setEnabled(true);
        QCOMPARE(w.button->Look(), alIdle);
        QVERIFY(LightOn(*w.button));
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void disabledReadsApartFromIdle()
    {
        Window w;
        QList<QImage> looks;
        // The order matters below: idle is first, then hover and pressed, and disabled is last.
        looks << w.button->grab().toImage();
        QTest::mouseMove(w.button, w.button->rect().center());
        QCOMPARE(w.button->Look(), alHover);
        looks << w.button->grab().toImage();
        QTest::mousePress(w.button, Qt::LeftButton);
        QCOMPARE(w.button->Look(), alPressed);
        looks << w.button->grab().toImage();
        QTest::mouseRelease(w.button, Qt::LeftButton);
        w.button->setEnabled(false);
        looks << w.button->grab().toImage();
        for (int one = 0; one < looks.size(); ++one)
            for (int other = one + 1; other < looks.size(); ++other)
                QVERIFY2(looks[one] != looks[other],
                         qPrintable(QString("looks %1 and %2").arg(one).arg(other)));

        // Faded to at most half the idle caption's strength, yet still there.
        const int idle = CaptionContrast(looks.first());
        const int disabled = CaptionContrast(looks.last());
        // Doubling avoids a rounded half: for an idle contrast of 151, 75 passes (150) and 76
        // fails (152).
        QVERIFY2(disabled * 2 <= idle && disabled > 0,
                 qPrintable(QString("idle %1, disabled %2").arg(idle).arg(disabled)));
    }

    void enabledUnderThePointerShowsHover_data()
    {
        QTest::addColumn<bool>("pointerStays");
        QTest::newRow("pointer resting on it") << true;
        QTest::newRow("pointer gone from its window") << false;
    }
    void enabledUnderThePointerShowsHover()
    {
        QFETCH(bool, pointerStays);
        Window w;
        w.button->setEnabled(false);
        // The position is in the window's coordinates, because the pointer enters the window while
        // the button is disabled.
        PointerEnters(w.window, w.button->geometry().center());
        if (!pointerStays)
            PointerLeaves(w.window);
        w.button->setEnabled(true);
        QCOMPARE(w.button->Look(), pointerStays ? alHover : alIdle);
    }

    // A screen reader's press clicks the button, but not a disabled one.
    void screenReaderPressClicksWhileEnabled()
    {
        Window w;
        QSignalSpy clicks(w.button, &TAccessBtn::Click);
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(w.button)->actionInterface();
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The click is queued rather than run inside doAction, so it is delivered here before
        // counting.
        QCoreApplication::sendPostedEvents(w.button, QEvent::MetaCall);
        QCOMPARE(clicks.count(), 1);
        w.button->setEnabled(false);
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Delivered again, so that a click wrongly queued by the disabled button would show in the
        // count.
        QCoreApplication::sendPostedEvents(w.button, QEvent::MetaCall);
        QCOMPARE(clicks.count(), 1);
    }
};

QTEST_MAIN(TestAccessBtn)
#include "test_access_btn.moc"
