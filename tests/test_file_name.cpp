// SPDX-License-Identifier: GPL-3.0-or-later
// File names carried as text keep their bytes: every short byte string comes
// back exactly, UTF-8 reads as Qt reads it, and what is shown is well-formed
// text.
#include "platform/base/file_name.h"

#include <QTest>
#include <QUrl>

class TestFileName : public QObject {
    Q_OBJECT

private:
    static QByteArray Bytes(std::initializer_list<char> bytes)
    {
        return QByteArray(bytes.begin(), bytes.size());
    }

    static bool Check(const QByteArray& bytes)
    {
        const QString name = FileNameFromBytes(bytes);
        if (FileNameBytes(name) != bytes) {
            qWarning() << "not kept:" << bytes.toHex();
            return false;
        }
        const QString utf8 = QString::fromUtf8(bytes);
        if (utf8.toUtf8() == bytes && name != utf8) {
            qWarning() << "UTF-8 read otherwise:" << bytes.toHex();
            return false;
        }
        if (!ShownFileName(name).isValidUtf16()) {
            qWarning() << "shown ill-formed:" << bytes.toHex();
            return false;
        }
        return true;
    }

private slots:
    // Every string of one or two bytes, and of three and four bytes after
    // the leads where UTF-8's limits lie (overlong forms, surrogates, the
    // last plane).
    void everyShortNameIsKept()
    {
        for (int first = 1; first < 256; ++first) {
            QVERIFY(Check(QByteArray(1, char(first))));
            for (int second = 1; second < 256; ++second)
                QVERIFY(Check(Bytes({char(first), char(second)})));
        }
        for (const char lead : {'\xe0', '\xed', '\xef', '\xf0', '\xf4', '\xf5'})
            for (int second = 0x70; second < 0xd0; ++second)
                for (int third = 0x70; third < 0xd0; ++third) {
                    const QByteArray bytes = Bytes({lead, char(second), char(third)});
                    QVERIFY(Check(bytes));
                    QVERIFY(Check(bytes + '\x80'));
                    QVERIFY(Check(bytes + "\xfc.wav"));
                }
    }

    // A file manager opens a folder by its URL: the URL keeps every byte,
    // and one in UTF-8 is the URL Qt makes of the path.
    void fileUrlsKeepTheBytes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("UTF-8, with the signs a URL reserves")
            << QByteArray("/music/d\xc3\xa9j\xc3\xa0 vu #1 100%?")
            << QByteArray("file:///music/d%C3%A9j%C3%A0%20vu%20%231%20100%25%3F");
        QTest::newRow("not UTF-8")
            << QByteArray("/caf\xe9/M\xfcsik") << QByteArray("file:///caf%E9/M%FCsik");
    }
    void fileUrlsKeepTheBytes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, url);
        const QUrl made = FileUrl(FileNameFromBytes(path));
        QCOMPARE(made.toEncoded(), url);
        if (QString::fromUtf8(path).toUtf8() == path)
            QCOMPARE(made, QUrl::fromLocalFile(QString::fromUtf8(path)));
    }
};

QTEST_GUILESS_MAIN(TestFileName)
#include "test_file_name.moc"
