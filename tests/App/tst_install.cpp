// `cmake --install` into a temporary prefix: the installed client finds its libraries and plugins,
// starts offscreen with the desktop's own folders (moving an older version's caches out of the data
// folder), and the desktop's validators accept its menu entry and AppStream metadata.
#include "Foundation/DataFolder.h"
#include "Foundation/PropertyList.h"
#include "Services/PushClient.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kAppId = QStringLiteral(NEWSCLIENT_APP_ID);

// Result of one tool run, with both channels merged into output; exitCode stays -1 after the 120 s
// limit or a signal.
struct Run
{
    int exitCode = -1;
    QByteArray output;
};

// Runs a program to its end, waiting up to 120 s; on a timeout it is killed and reaped, and an
// empty Run with -1 goes back.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merged channels, so a tool's messages are seen whichever stream it writes them to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAll();
    return result;
}

// True once something listens on the push socket of the current data folder; each try waits at
// most 100 ms and is meant to be polled.
bool channelAnswers()
{
    QLocalSocket probe;
    probe.connectToServer(PushClient::socketPath());
    return probe.waitForConnected(100);
}
} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    // One install for the whole test case into m_prefix; every later function reads the installed
    // files from there, and a failed install fails the test case.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const Run install =
            run(QStringLiteral("cmake"), {"--install", NEWSCLIENT_BUILD_DIR, "--prefix", m_prefix.path()});
        QVERIFY2(install.exitCode == 0, install.output.constData());
    }

    void filesAreInTheirPlaces_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("client") << NEWSCLIENT_INSTALL_BINDIR "/newsclient";
        QTest::newRow("portal") << NEWSCLIENT_INSTALL_BINDIR "/newsclient-portal";
        QTest::newRow("portal data") << NEWSCLIENT_INSTALL_DATADIR "/newsclient/portal/channels.json";
        QTest::newRow("platform") << NEWSCLIENT_INSTALL_LIBDIR "/libplatform.so";
        QTest::newRow("news") << NEWSCLIENT_INSTALL_LIBDIR "/libnews.so";
        QTest::newRow("web engine plugin") << NEWSCLIENT_INSTALL_PLUGINDIR "/libnewsclient_webengine.so";
        QTest::newRow("menu entry") << NEWSCLIENT_INSTALL_DATADIR "/applications/" NEWSCLIENT_APP_ID
                                                                  ".desktop";
        QTest::newRow("metainfo") << NEWSCLIENT_INSTALL_DATADIR "/metainfo/" NEWSCLIENT_APP_ID
                                                                ".metainfo.xml";
        QTest::newRow("icon") << NEWSCLIENT_INSTALL_DATADIR "/icons/hicolor/scalable/apps/" NEWSCLIENT_APP_ID
                                                            ".svg";
    }
    void filesAreInTheirPlaces()
    {
        QFETCH(QString, path);
        // isFile fails on a missing path and on a folder alike; the relative path names the row.
        QVERIFY2(QFileInfo(m_prefix.filePath(path)).isFile(), qPrintable(path));
    }

    // Every installed program and library finds what it links, without the build tree.
    void librariesResolve()
    {
        // The client and every .so in the library and plugin folders; filesAreInTheirPlaces
        // expects at least four of them.
        QStringList files{m_prefix.filePath(NEWSCLIENT_INSTALL_BINDIR "/newsclient")};
        for (const QString &dir :
             {QStringLiteral(NEWSCLIENT_INSTALL_LIBDIR), QStringLiteral(NEWSCLIENT_INSTALL_PLUGINDIR)}) {
            for (const QFileInfo &library : QDir(m_prefix.filePath(dir)).entryInfoList({"*.so"}, QDir::Files))
                files << library.filePath();
        }
        QVERIFY(files.size() >= 4);
        for (const QString &file : files) {
            const Run ldd = run(QStringLiteral("ldd"), {file});
            // ldd prints "not found" for each library it cannot resolve.
            QVERIFY2(ldd.exitCode == 0 && !ldd.output.contains("not found"), ldd.output.constData());
            // No resolved path may lead into the build tree, so the installed files work once it
            // is gone.
            QVERIFY2(!ldd.output.contains(NEWSCLIENT_BUILD_DIR), ldd.output.constData());
        }
        // Starting the installed client proves its libraries load at run time, beyond what ldd
        // reports.
        const Run version = run(m_prefix.filePath(NEWSCLIENT_INSTALL_BINDIR "/newsclient"), {"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.output, QByteArray("newsclient " NEWSCLIENT_VERSION "\n"));
    }

    void desktopValidatorsAccept()
    {
        const QString desktopFile =
            m_prefix.filePath(NEWSCLIENT_INSTALL_DATADIR "/applications/" NEWSCLIENT_APP_ID ".desktop");
        // A missing validator fails the test rather than skipping it.
        QVERIFY2(!QStandardPaths::findExecutable("desktop-file-validate").isEmpty(),
                 "desktop-file-validate (desktop-file-utils) is missing: scripts/install-deps");
        const Run desktop = run(QStringLiteral("desktop-file-validate"), {desktopFile});
        // Any output, even a hint, fails the menu entry.
        QVERIFY2(desktop.exitCode == 0 && desktop.output.isEmpty(), desktop.output.constData());
        QFile entry(desktopFile);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        // The newlines on both sides match whole lines, so a key with extra arguments or another
        // value does not pass.
        QVERIFY(text.contains("\nStartupWMClass=newsclient\n"));
        QVERIFY(text.contains("\nIcon=" NEWSCLIENT_APP_ID "\n"));
        QVERIFY(text.contains("\nExec=newsclient\n"));

        QVERIFY2(!QStandardPaths::findExecutable("appstreamcli").isEmpty(),
                 "appstreamcli (appstream) is missing: scripts/install-deps");
        const Run metainfo = run(
            QStringLiteral("appstreamcli"),
            {"validate", "--no-net", "--pedantic",
             m_prefix.filePath(NEWSCLIENT_INSTALL_DATADIR "/metainfo/" NEWSCLIENT_APP_ID ".metainfo.xml")});
        // With --pedantic, any line marked P:, W: or E: fails the metadata, even when the exit
        // code is 0.
        QVERIFY2(metainfo.exitCode == 0 && !metainfo.output.contains("P: ") &&
                     !metainfo.output.contains("W: ") && !metainfo.output.contains("E: "),
                 metainfo.output.constData());
    }

    // The installed client starts offscreen with the desktop's folders of a fresh home, and moves the
    // image cache an older version kept in its data folder to the cache folder.
    void installedClientStarts()
    {
        QTemporaryDir home;
        QTemporaryDir runtime;
        // The runtime folder is made owner-only, as the XDG specification asks of one.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // With XDG_DATA_HOME and XDG_CACHE_HOME removed below, the client's folders fall to their
        // defaults under the fresh home.
        const QString data = home.filePath(".local/share/newsclient");
        const QString cache = home.filePath(".cache/newsclient");
        QVERIFY(QDir().mkpath(data + "/ImageCache/data8"));
        QFile old(data + "/ImageCache/data8/picture");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old picture");
        old.close();
        // The older version's own files are there too: the folder is the client's.
        QVERIFY(QDir().mkpath(data + "/Preferences"));
        QFile defaults(data + "/Preferences/defaults.plist");
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        defaults.write(PropertyList::toXml(QVariantMap{{"launched", true}}));
        defaults.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The client finds its folders from HOME alone, and its libraries only through the
        // installed paths, since LD_LIBRARY_PATH is gone.
        for (const char *name : {"NEWSCLIENT_DATA_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
                                 "LD_LIBRARY_PATH", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The push channel of that data folder tells when the client is up.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // This process must name the same socket as the client before channelAnswers is polled.
        DataFolder::setRoot(data);

        QProcess client;
        client.setProcessEnvironment(environment);
        client.start(m_prefix.filePath(NEWSCLIENT_INSTALL_BINDIR "/newsclient"), {});
        QVERIFY(client.waitForStarted());
        // Polled for up to 60 s; a client that exits early ends the wait, and the next check then
        // shows its standard error.
        QTRY_VERIFY_WITH_TIMEOUT(channelAnswers() || client.state() != QProcess::Running, 60000);
        QVERIFY2(client.state() == QProcess::Running, client.readAllStandardError().constData());
        QVERIFY(QFileInfo(cache + "/ImageCache/data8/picture").isFile());
        // The image cache was moved, not copied: nothing of it is left in the data folder.
        QVERIFY(!QFileInfo::exists(data + "/ImageCache"));
        QVERIFY(QFileInfo(data + "/Documents").isDir() || QFileInfo(data).isDir());
        client.terminate();
        QVERIFY(client.waitForFinished(30000));
        // The root set for this function is cleared again after the client has ended.
        DataFolder::setRoot(QString());
    }

private:
    // The install prefix, removed with the test object after the last function.
    QTemporaryDir m_prefix;
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
