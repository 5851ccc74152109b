// SPDX-License-Identifier: GPL-3.0-or-later
// The file-type box: its entries from the filter text, and a pick passing
// its mask to the linked file list before the change is reported.
#include "platform/files/file_list_box.h"
#include "platform/files/filter_combo_box.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestFilterComboBox : public QObject {
    Q_OBJECT

private:
    struct Shown {
        QWidget window;
        TFileListBox* list = new TFileListBox(&window);
        TFilterComboBox* box = new TFilterComboBox(&window);
        Shown()
        {
            list->SetMask("*.txt");
            box->SetFilter("Midi Files|*.mid|Wave Audio Files|*.wav");
            box->SetFileList(list);
            window.show();
        }
    };

private slots:
    void firstEntryShowsWithoutPassingItsMask()
    {
        Shown shown;
        QCOMPARE(shown.box->count(), 2);
        QCOMPARE(shown.box->currentText(), QString("Midi Files"));
        QCOMPARE(shown.box->Mask(), QString("*.mid"));
        QCOMPARE(shown.list->Mask(), QString("*.txt"));
    }

    void aPickFromTheKeysPassesTheMaskFirst()
    {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        QFile(dir.filePath("a.wav")).open(QIODevice::WriteOnly);
        Shown shown;
        QStringList listedAtChange;
        connect(shown.box, &TFilterComboBox::Change, this,
                [&] { listedAtChange = shown.list->Entries(); });
        QTest::keyClick(shown.box, Qt::Key_Down);
        QCOMPARE(shown.list->Mask(), QString("*.wav"));
        QCOMPARE(listedAtChange, QStringList{"a.wav"});

        // The same type again is reported again, and the list not read again.
        QFile(dir.filePath("b.wav")).open(QIODevice::WriteOnly);
        QSignalSpy changes(shown.box, &TFilterComboBox::Change);
        shown.box->showPopup();
        shown.box->view()->setCurrentIndex(shown.box->model()->index(1, 0));
        QTest::keyClick(shown.box->view(), Qt::Key_Return);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(shown.list->Entries(), QStringList{"a.wav"});
    }
};

QTEST_MAIN(TestFilterComboBox)
#include "test_filter_combo_box.moc"
