// SPDX-License-Identifier: GPL-3.0-or-later
// The picture buttons' kinds, as the main window's buttons rely on them.
#include "platform/controls/image_button.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

// Drives TImageButton with mouse events, screen-reader presses and calls from code, and checks
// whether Down() and the Click signal fit the button's kind. Each test builds its own Window,
// whose four buttons mix two settings: SetCheckBtn, which makes a button stay down, and the group
// index, which ties play and stop together. No button state passes from one test to the next.
class TestImageButton : public QObject {
    Q_OBJECT

private:
    struct Window {
        QWidget window;
        TImageButton* play = new TImageButton(&window);
        TImageButton* stop = new TImageButton(&window);
        TImageButton* plain = new TImageButton(&window);
        TImageButton* toggle = new TImageButton(&window);
        Window()
        {
            // play is a toggle in group 1, stop a plain button in the same group, and toggle stays
            // outside it. The buttons are never moved, so all lie at the window's corner with
            // toggle, made last, on top.
            play->SetCheckBtn(true);
            play->SetGroupIndex(1);
            stop->SetGroupIndex(1);
            toggle->SetCheckBtn(true);
            for (TImageButton* button : {play, stop, plain, toggle})
                button->resize(20, 20);
        }
    };

private slots:
    void plainIsDownOnlyWhileHeld()
    {
        Window w;
        QSignalSpy clicks(w.plain, &TImageButton::Click);
        QTest::mousePress(w.plain, Qt::LeftButton);
        QVERIFY(w.plain->Down());
        QTest::mouseRelease(w.plain, Qt::LeftButton);
        QVERIFY(!w.plain->Down());
        QCOMPARE(clicks.count(), 1);
    }

    void toggleFlipsAtEachPressAndStays()
    {
        Window w;
        QSignalSpy clicks(w.toggle, &TImageButton::Click);
        QTest::mouseClick(w.toggle, Qt::LeftButton);
        QVERIFY(w.toggle->Down());
        QTest::mouseClick(w.toggle, Qt::LeftButton);
        QVERIFY(!w.toggle->Down());
        QCOMPARE(clicks.count(), 2);
    }

    void groupedButtons()
    {
        Window w;
        // A toggle in a group always ends pressed, even when clicked twice.
        QTest::mouseClick(w.play, Qt::LeftButton);
        QTest::mouseClick(w.play, Qt::LeftButton);
        QVERIFY(w.play->Down());
        // A plain button in the group releases the whole group, itself too.
        QTest::mouseClick(w.stop, Qt::LeftButton);
        QVERIFY(!w.play->Down());
        QVERIFY(!w.stop->Down());
        // Buttons outside the group keep their state.
        w.toggle->SetDown(true);
        QTest::mouseClick(w.play, Qt::LeftButton);
        QVERIFY(w.toggle->Down());
    }

    // A screen reader's press is a click: the same flips, group releases and
    // handler as the mouse gives, once the call has returned.
    void screenReaderPressIsAClick()
    {
        Window w;
        const auto press = [](TImageButton* button) {
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            // The press arrives as a queued call, so it is delivered here by hand; without this
            // the checks would run before the click, as no event loop turns between them.
            QCoreApplication::sendPostedEvents(button, QEvent::MetaCall);
        };
        QSignalSpy playClicks(w.play, &TImageButton::Click);
        QSignalSpy toggleClicks(w.toggle, &TImageButton::Click);
        press(w.play);
        press(w.play);
        QVERIFY(w.play->Down());
        QCOMPARE(playClicks.count(), 2);
        press(w.stop);
        QVERIFY(!w.play->Down());
        QVERIFY(!w.stop->Down());
        press(w.toggle);
        QVERIFY(w.toggle->Down());
        press(w.toggle);
        QVERIFY(!w.toggle->Down());
        QCOMPARE(toggleClicks.count(), 2);
        w.plain->setEnabled(false);
        QSignalSpy plainClicks(w.plain, &TImageButton::Click);
        press(w.plain);
        QCOMPARE(plainClicks.count(), 0);
    }

    void downFromCodeOnlyChangesTheLook()
    {
        Window w;
        QSignalSpy clicks(w.stop, &TImageButton::Click);
        w.play->SetDown(true);
        // Both are in group 1, and a mouse click on stop would have released play. Set from code,
        // stop leaves play down and emits no Click.
        w.stop->SetDown(true);
        QVERIFY(w.play->Down());
        QCOMPARE(clicks.count(), 0);
    }

    void disabledIgnoresTheMouse()
    {
        Window w;
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QSignalSpy clicks(w.toggle, &TImageButton::Click);
        w.toggle->setEnabled(false);
        // Sent to the window and not to the button, so Qt picks the receiver as it does for real
        // input. windowHandle() is null until the native window is created, hence the show()
        // above.
        QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {},
                          w.toggle->geometry().center());
        QVERIFY(!w.toggle->Down());
        QCOMPARE(clicks.count(), 0);
    }
};

QTEST_MAIN(TestImageButton)
#include "test_image_button.moc"
