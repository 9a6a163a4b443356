// The client's command line, run against the real program with no display: what each option prints
// and the exit code, and the values the options give the launch.
#include "ClientOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Result of one client run; exitCode stays -1 when the run hit the 30 s limit (then both outputs
// stay empty too) or ended by a signal, so a row expecting 0, 1 or 2 fails either way.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The client started as a reader would on a machine without a display.
Run runClient(const QStringList &arguments, const QString &dataDir)
{
    // Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM the client has no display to open, so a
    // row passes only if the option ends the start before one is needed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Each row's data folder comes through NEWSCLIENT_DATA_DIR, so runs never share one.
    environment.insert(QStringLiteral("NEWSCLIENT_DATA_DIR"), dataDir);
    QProcess process;
    process.setProcessEnvironment(environment);
    // The program path comes from the NEWSCLIENT_EXECUTABLE macro, so the built client runs, not
    // this test.
    process.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), arguments);
    Run run;
    // waitForFinished is false on a timeout or a failed start; the child is killed and reaped so
    // it never outlives the test, and the untouched Run goes back.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash counts as -1, so the code a signal left can never match an expected code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The channels stay apart, so the checks can tell what went to standard output from what went
    // to standard error.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
} // namespace

// endsWithoutADisplay and pushSaysWhatIsWrong start the real client per row, while
// usageNamesEveryOption and optionsReachTheLaunch call ClientOptions inside this process, with no
// client started.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // Each start ends at once, without a display: help and version on standard output with 0, a
    // wrong command line with its fault and the usage on standard error with 2.
    void endsWithoutADisplay_data()
    {
        // Columns: the arguments after the program name, the expected exit code, a prefix standard
        // output must start with ("" means it must be empty), and a piece standard error must
        // contain.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The help text starts with this line; wrong command lines must also put it on standard
        // error (checked at the end of endsWithoutADisplay).
        const QString usage = QStringLiteral("Usage: newsclient [options]");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << "";
        QTest::newRow("help after options")
            << QStringList{"--data-dir", "/tmp", "--help"} << 0 << usage << "";
        // The adjacent literals join at compile time, so the whole version line, newline included,
        // is the prefix compared.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "newsclient " NEWSCLIENT_VERSION "\n"
                                   << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << "newsclient " NEWSCLIENT_VERSION "\n"
                            << "";
        QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << ""
                                        << "newsclient: Unknown option 'colour'.";
        QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << ""
                                              << "Unknown option 'x'.";
        // A long option with one dash is reported the same as with two: the name without its
        // dashes.
        QTest::newRow("unknown option, one dash") << QStringList{"-colour"} << 2 << ""
                                                  << "newsclient: Unknown option 'colour'.";
        // The options every Qt application takes are Qt's, in both spellings.
        QTest::newRow("-platform offscreen --help")
            << QStringList{"-platform", "offscreen", "--help"} << 0 << usage << "";
        // Qt's own options, with and without their values, are passed over in both spellings
        // before -v is seen.
        QTest::newRow("Qt's options before --version")
            << QStringList{"--platform", "offscreen", "-display", ":9", "-style", "fusion", "-reverse", "-v"}
            << 0 << "newsclient " NEWSCLIENT_VERSION "\n"
            << "";
        QTest::newRow("Qt's option without its value") << QStringList{"-style"} << 2 << ""
                                                       << "Missing value after '-style'.";
        QTest::newRow("stray argument") << QStringList{"news"} << 2 << ""
                                        << "unexpected argument 'news'";
        // The fault names the four allowed phone sizes and the value given.
        QTest::newRow("window size not a phone's")
            << QStringList{"--window-size", "500x500"} << 2 << ""
            << "--window-size takes one of 320x480, 320x568, 375x667, 414x736, not '500x500'.";
        QTest::newRow("window size=, not a size") << QStringList{"--window-size=big"} << 2 << ""
                                                  << "not 'big'.";
        QTest::newRow("window size without value") << QStringList{"--window-size"} << 2 << ""
                                                   << "Missing value after '--window-size'.";
        // An empty value after = is a fault, not an unset folder.
        QTest::newRow("empty data folder") << QStringList{"--data-dir="} << 2 << ""
                                           << "--data-dir needs a value.";
        QTest::newRow("push without file") << QStringList{"--push"} << 2 << ""
                                           << "Missing value after '--push'.";
        // Well-formed options get through the command line: with no client running, the payload
        // has nobody to go to (1), in both forms of the option.
        QTest::newRow("push=FILE, no client")
            << QStringList{"--window-size=320x568", "--push=payload.json"} << 1 << ""
            << "newsclient: ";
        QTest::newRow("push FILE, no client")
            << QStringList{"--window-size", "320x568", "--push", "payload.json"} << 1 << ""
            << "newsclient: ";
    }
    void endsWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // A fresh temporary folder per row, removed when the row ends.
        QTemporaryDir data;
        const Run run = runClient(arguments, data.path());
        QCOMPARE(run.exitCode, exitCode);
        // An empty expected output means nothing at all on standard output, not just any text.
        if (out.isEmpty())
            QCOMPARE(run.out, QByteArray());
        else
            QVERIFY2(QString::fromUtf8(run.out).startsWith(out), run.out.constData());
        // contains("") is always true, so rows without an expected fault rely on the checks below.
        QVERIFY2(QString::fromUtf8(run.err).contains(err), run.err.constData());
        // Exit 2 must also show the usage; any other row expecting no fault must leave standard
        // error empty, so the help and version rows may print nothing there.
        if (exitCode == 2) // a wrong command line is followed by the usage
            QVERIFY2(run.err.contains("Usage: newsclient [options]"), run.err.constData());
        else if (err.isEmpty())
            QCOMPARE(run.err, QByteArray());
    }

    // --push says what is wrong and ends: a FIFO nobody writes to, a standard input that never ends, a
    // missing file, no client on the data folder. Nothing is made on the disk, not even the data
    // folder.
    void pushSaysWhatIsWrong_data()
    {
        // Columns: how the payload is given, and a piece of the error where DATA stands for the
        // row's data folder.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("err");
        QTest::newRow("FIFO without a writer") << "fifo"
                                               << "payload is empty (nothing was written to it)";
        QTest::newRow("endless standard input") << "endless"
                                                << "/dev/stdin is larger than";
        QTest::newRow("missing file") << "missing"
                                      << "cannot read";
        QTest::newRow("no client") << "payload"
                                   << "no client is running on DATA";
    }
    void pushSaysWhatIsWrong()
    {
        QFETCH(QString, source);
        QFETCH(QString, err);
        QTemporaryDir files;
        // The data folder is a path inside the temporary folder that is never made; the last check
        // proves the client did not make it either.
        const QString dataDir = files.filePath("data");
        QString file = files.filePath("payload");
        QProcess process;
        if (source == "fifo") {
            // A FIFO with no writer: a blocking open for reading would wait for one, and the 10 s
            // limit turns such a hang into a failure.
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        } else if (source == "endless") {
            // Standard input from /dev/zero never ends, so the client must stop at its size limit
            // instead of reading on.
            process.setStandardInputFile(QStringLiteral("/dev/zero"));
            file = QStringLiteral("/dev/stdin");
        } else if (source == "payload") {
            QFile payload(file);
            QVERIFY(payload.open(QIODevice::WriteOnly));
            // A small well-formed payload, so the only fault left is that no client runs on the
            // data folder.
            payload.write(R"({"NotificationType":"news"})");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only --data-dir names the folder, never the environment.
        environment.remove(QStringLiteral("NEWSCLIENT_DATA_DIR"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", dataDir, "--push", file});
        const bool ended = process.waitForFinished(10000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        // Checked after the kill, so a hung client is still ended before the test fails.
        QVERIFY2(ended, "--push did not return");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString error = QString::fromUtf8(process.readAllStandardError());
        // QString(err) copies the expected text before replace changes it, so the fetched value
        // stays as it was.
        QVERIFY2(error.startsWith("newsclient: ") && error.contains(QString(err).replace("DATA", dataDir)),
                 qPrintable(error));
        // No data folder may be left on the disk, whichever fault the row causes.
        QVERIFY(!QFileInfo::exists(dataDir));
    }

    // The usage names every option with its value.
    void usageNamesEveryOption()
    {
        // The usage text comes straight from ClientOptions, with no process started.
        const QString usage = ClientOptions::usage();
        for (const char *option : {"-h, --help", "-v, --version", "--data-dir DIR", "--window-size WxH",
                                   "--exchange-key-file PATH", "--push FILE"})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
    }

    // Both forms of an option give the launch the same values; the last of a repeated option counts.
    void optionsReachTheLaunch_data()
    {
        // An empty string or an invalid QSize means the option was not given.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QString>("keyFile");
        QTest::newRow("none") << QStringList{} << "" << QSize() << "";
        QTest::newRow("separate values")
            << QStringList{"--data-dir", "/d", "--window-size", "320x480", "--exchange-key-file", "/k"}
            << "/d" << QSize(320, 480) << "/k";
        QTest::newRow("=values") << QStringList{"--data-dir=/d", "--window-size=414x736",
                                                "--exchange-key-file=/k"}
                                 << "/d" << QSize(414, 736) << "/k";
        // Qt's options, with a separate value, an =value or none, are passed over while --data-dir
        // is still taken.
        QTest::newRow("among Qt's options")
            << QStringList{"-platform", "offscreen", "--data-dir", "/d", "-style=fusion", "-sync"} << "/d"
            << QSize() << "";
        // Of 320x480 and 375x667 the later one is kept.
        QTest::newRow("repeated") << QStringList{"--window-size=320x480", "--window-size", "375x667"} << ""
                                  << QSize(375, 667) << "";
    }
    void optionsReachTheLaunch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, dataDir);
        QFETCH(QSize, windowSize);
        QFETCH(QString, keyFile);
        ClientOptions options;
        // parse takes a full argument list, so the program name goes first, and it fills the
        // options it is given.
        const ClientOptions::Parsed parsed =
            ClientOptions::parse(QStringList{QStringLiteral("newsclient")} + arguments, options);
        // No row asks for help, the version or a push, so every one must lead on to a launch.
        QVERIFY(parsed.run);
        QCOMPARE(options.dataDir, dataDir);
        QCOMPARE(options.windowSize, windowSize);
        QCOMPARE(options.exchangeKeyFile, keyFile);
        // No row gives --push, so the push file stays empty.
        QCOMPARE(options.pushFile, QString());
    }
};

// The test needs no GUI application of its own; each client it starts is a separate process.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
