// The two windows as a screen reader meets them, through Qt's accessibility
// interface: every button a named push button that takes no keyboard focus,
// toggles that tell whether they are pressed, and displays and a position bar
// that say what they are.
#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/access_btn.h"
#include "platform/image.h"
#include "platform/image_button.h"
#include "platform/track_bar.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

class TestAccessibility : public QObject {
    Q_OBJECT

private:
    struct Windows {
        TForm1 form1;
        TForm2 form2{form1};
        Windows() { form1.Form2 = &form2; }
    };

    static QAccessibleInterface* Accessible(QWidget* widget)
    {
        return QAccessible::queryAccessibleInterface(widget);
    }

private slots:
    void buttonsAreNamedPushButtons_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("hinted");
        QTest::newRow("Minimize") << "ImageButton1"
                                  << "Minimize" << false << true;
        QTest::newRow("About") << "ImageButton2"
                               << "About" << true << true;
        QTest::newRow("Exit") << "ImageButton3"
                              << "Exit" << false << true;
        QTest::newRow("Play") << "PlayBtn"
                              << "Play" << true << false;
        QTest::newRow("Stop") << "StopBtn"
                              << "Stop" << false << false;
        QTest::newRow("Previous") << "PrevBtn"
                                  << "Previous" << false << false;
        QTest::newRow("Next") << "NextBtn"
                              << "Next" << false << false;
        QTest::newRow("Repeat") << "ContBtn"
                                << "Repeat" << true << false;
        QTest::newRow("Open") << "OpenBtn"
                              << "Open" << false << false;
        QTest::newRow("PlayList") << "PlayListBtn"
                                  << "PlayList" << false << false;
        QTest::newRow("Cancel") << "AccessBtn1"
                                << "Cancel" << false << false;
        QTest::newRow("OK") << "AccessBtn2"
                            << "OK" << false << false;
        QTest::newRow("Add") << "AccessBtn3"
                             << "Add" << false << false;
        QTest::newRow("Delete") << "AccessBtn4"
                                << "Delete" << false << false;
        QTest::newRow("Add All") << "AccessBtn5"
                                 << "Add All" << false << false;
        QTest::newRow("Clear") << "AccessBtn6"
                               << "Clear" << false << false;
    }
    void buttonsAreNamedPushButtons()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(bool, toggle);
        QFETCH(bool, hinted);
        Windows w;
        const QHash<QString, QWidget*> controls{
            {"ImageButton1", w.form1.ImageButton1}, {"ImageButton2", w.form1.ImageButton2},
            {"ImageButton3", w.form1.ImageButton3}, {"PlayBtn", w.form1.PlayBtn},
            {"StopBtn", w.form1.StopBtn},           {"PrevBtn", w.form1.PrevBtn},
            {"NextBtn", w.form1.NextBtn},           {"ContBtn", w.form1.ContBtn},
            {"OpenBtn", w.form1.OpenBtn},           {"PlayListBtn", w.form1.PlayListBtn},
            {"AccessBtn1", w.form2.AccessBtn1},     {"AccessBtn2", w.form2.AccessBtn2},
            {"AccessBtn3", w.form2.AccessBtn3},     {"AccessBtn4", w.form2.AccessBtn4},
            {"AccessBtn5", w.form2.AccessBtn5},     {"AccessBtn6", w.form2.AccessBtn6}};
        QWidget* button = controls.value(control);
        QAccessibleInterface* accessible = Accessible(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->state().checkable, toggle);
        // Only an enabled button can be pressed (the transport waits for a track).
        QCOMPARE(accessible->actionInterface()->actionNames().contains(
                     QAccessibleActionInterface::pressAction()),
                 button->isEnabled());
        QVERIFY(!accessible->state().focusable);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // The hint the pointer shows is the name; buttons without one show none.
        QCOMPARE(button->toolTip(), hinted ? name : QString());
    }

    void pressingTheAboutToggleAsAScreenReaderDoes()
    {
        Windows w;
        w.form1.show();
        QAccessibleInterface* about = Accessible(w.form1.ImageButton2);
        QVERIFY(!about->state().checked);
        about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(about->state().checked);
        QVERIFY(w.form1.Image2->isVisible());
        QVERIFY(!w.form1.TrackBar1->isVisible());
        about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!about->state().checked);
        QVERIFY(!w.form1.Image2->isVisible());
    }

    void displaysAndBarSayWhatTheyAre()
    {
        Windows w;
        w.form1.Label1->setText(QStringLiteral("song.mid  45%"));
        // A label's name is the text it shows, which a screen reader reads.
        QAccessibleInterface* track = Accessible(w.form1.Label1);
        QCOMPARE(track->text(QAccessible::Name), QStringLiteral("song.mid  45%"));
        QCOMPARE(track->text(QAccessible::Description), QStringLiteral("Track"));
        QAccessibleInterface* position = Accessible(w.form1.Label2);
        QCOMPARE(position->text(QAccessible::Name), w.form1.Label2->text());
        QCOMPARE(position->text(QAccessible::Description), QStringLiteral("Position and length"));
        QAccessibleInterface* bar = Accessible(w.form1.TrackBar1);
        QCOMPARE(bar->role(), QAccessible::Slider);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Position"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
