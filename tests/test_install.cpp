// What `cmake --install` puts on a system, staged into a folder of the
// test's own: every file a desktop and a software centre look for, each
// accepted by the desktop's own validators.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void validatorsAcceptTheEntries_data();
    void validatorsAcceptTheEntries();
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

void TestInstall::validatorsAcceptTheEntries_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");

    QTest::newRow("desktop entry")
        << "desktop-file-validate" << QStringList() << "share/applications/tunovar.desktop";
    QTest::newRow("AppStream metainfo") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                        << "share/metainfo/tunovar.metainfo.xml";
}

void TestInstall::validatorsAcceptTheEntries()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QVERIFY(QFile::exists(Installed(file)));
    const Run run = RunProgram(validator, options << Installed(file));
    qInfo().noquote() << validator << file << '\n' + run.output;
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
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
