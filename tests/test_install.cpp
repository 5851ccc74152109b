// SPDX-License-Identifier: GPL-3.0-or-later
// What `cmake --install` puts on a system, staged into a folder of the
// test's own: every file a desktop and a software centre look for, each
// accepted by the desktop's own validators, and each naming the others by
// the names they are installed under.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QXmlStreamReader>

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void validatorAcceptsTheDesktopEntry();
    void validatorAcceptsTheAppStreamEntry();
    void entriesNameInstalledFiles();
    void iconAtEverySize();
    void manualPage();

private:
    QString Installed(const QString& path) const
    {
        return stage_.filePath(QStringLiteral("usr/") + path);
    }

    QTemporaryDir stage_;
};

namespace {

struct Run {
    int exitCode = -1;
    QString output; // standard output and error together
};

Run RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("%1 did not finish: %2").arg(program, process.errorString())};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

void TestInstall::initTestCase()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage_.path());
    const Run install = RunProgram(QStringLiteral("cmake"),
                                   {QStringLiteral("--install"), QStringLiteral(TUNOVAR_BUILD_DIR),
                                    QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                   environment);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    QVERIFY(QFile::exists(Installed(QStringLiteral("bin/tunovar"))));
}

void TestInstall::validatorAcceptsTheDesktopEntry()
{
    QString entry = Installed(QStringLiteral("share/applications/tunovar.desktop"));
    QVERIFY(QFile::exists(entry));
    // Debian 12's validator knows desktop entries up to their version 1.4
    // and refuses SingleMainWindow, which 1.5 added and desktops read (they
    // offer no "New Window" for such a program): a validator of before 1.5
    // checks the entry without that line, a newer one the entry itself.
    const Run help =
        RunProgram(QStringLiteral("desktop-file-validate"), {QStringLiteral("--help")});
    const QRegularExpressionMatch known =
        QRegularExpression(QStringLiteral("Desktop Entry \\w+ (\\d+\\.\\d+)")).match(help.output);
    QVERIFY2(known.hasMatch(), qPrintable(help.output));
    if (QVersionNumber::fromString(known.captured(1)) < QVersionNumber(1, 5)) {
        QFile installed(entry);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QByteArray text = installed.readAll();
        const QByteArray newKey = "SingleMainWindow=true\n";
        QVERIFY(text.contains(newKey));
        text.replace(newKey, QByteArray());
        entry = stage_.filePath(QStringLiteral("tunovar.desktop"));
        QFile copy(entry);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(text) == text.size());
    }
    const Run run = RunProgram(QStringLiteral("desktop-file-validate"), {entry});
    qInfo().noquote() << "desktop-file-validate" << entry << '\n' + run.output;
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void TestInstall::validatorAcceptsTheAppStreamEntry()
{
    const QString entry = Installed(QStringLiteral("share/metainfo/tunovar.metainfo.xml"));
    QVERIFY(QFile::exists(entry));
    // --pedantic: the software centres' indexers, Debian's among them, read
    // what its hints say too.
    const Run run = RunProgram(QStringLiteral("appstreamcli"),
                               {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                QStringLiteral("--pedantic"), QStringLiteral("--explain"), entry});
    qInfo().noquote() << "appstreamcli" << entry << '\n' + run.output;
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Without hints of any level, which it would count after a colon.
    QVERIFY2(run.output.trimmed().endsWith(QStringLiteral("Validation was successful.")),
             qPrintable(run.output));
}

void TestInstall::entriesNameInstalledFiles()
{
    // The desktop entry's values, by key.
    QFile desktop(Installed(QStringLiteral("share/applications/tunovar.desktop")));
    QVERIFY(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> entry;
    while (!desktop.atEnd()) {
        const QString line = QString::fromUtf8(desktop.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    }
    // A desktop lists the entry only while TryExec's program is found, and
    // starts Exec's.
    const QFileInfo program(
        Installed(QStringLiteral("bin/") + entry.value(QStringLiteral("TryExec"))));
    QVERIFY2(program.isFile() && program.isExecutable(), qPrintable(program.filePath()));
    QCOMPARE(entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0),
             program.fileName());
    QVERIFY(QFile::exists(Installed(QStringLiteral("share/icons/hicolor/256x256/apps/%1.png")
                                        .arg(entry.value(QStringLiteral("Icon"))))));

    // The software centre starts the program through the launchable entry
    // and finds it installed through the binary it provides.
    QFile metainfo(Installed(QStringLiteral("share/metainfo/tunovar.metainfo.xml")));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    QStringList launchables, binaries;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("launchable"))
            launchables << xml.readElementText();
        else if (xml.name() == QLatin1String("binary"))
            binaries << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(launchables.size(), 1);
    QVERIFY(QFile::exists(Installed(QStringLiteral("share/applications/") + launchables.first())));
    QCOMPARE(binaries, QStringList{program.fileName()});
}

void TestInstall::iconAtEverySize()
{
    const QStringList sizes = QStringLiteral(TUNOVAR_ICON_SIZES).split(QLatin1Char(','));
    QVERIFY(sizes.contains(QStringLiteral("16")) && sizes.contains(QStringLiteral("256")));
    for (const QString& size : sizes) {
        const QString path =
            Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tunovar.png").arg(size));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage icon = reader.read();
        QCOMPARE(icon.size(), QSize(size.toInt(), size.toInt()));
        // Drawn, not blank: the icon has opaque pixels at its centre.
        QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2).alpha(), 255);
    }
}

void TestInstall::manualPage()
{
    const QString page = Installed(QStringLiteral("share/man/man1/tunovar.1"));
    QVERIFY(QFile::exists(page));
    // -ww: every warning groff has, -z: no output but them.
    const Run run =
        RunProgram(QStringLiteral("groff"),
                   {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"), page});
    QCOMPARE(run.output, QString());
    QCOMPARE(run.exitCode, 0);
}

QTEST_MAIN(TestInstall)
#include "test_install.moc"
