/*
 * Runs the real client executable as child processes, each with its own runtime folder and the
 * offscreen platform, and checks the results through the local channel at
 * PushClient::socketPath(), through exit codes and output, and through what stays in the data
 * folder. channelAnswers probes the channel of whatever root DataFolder holds at the time, so each
 * test sets the root before it probes and sets it back to QString() afterwards. Covered here: a
 * second start hands over to the first one; a killed client's folder can be taken by a new start;
 * special files do not stop a start; some data folders are refused; a given folder's files are
 * kept; huge stored files are moved aside.
 */
#include "Foundation/DataFolder.h"
#include "Services/PushClient.h"

#include <QDir>
#include <QDirIterator>

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Whether a client listens on the channel of the current data folder.
bool channelAnswers()
{
    QLocalSocket probe;
    // The path comes from the DataFolder root that is set at call time, so the caller must set the
    // root first.
    probe.connectToServer(PushClient::socketPath());
    // Waits at most 100 ms. A false result only means nothing connected in that time, so callers
    // retry inside QTRY loops.
    return probe.waitForConnected(100);
}

// Sets the root for one probe and then sets it back, so later DataFolder calls in the test do not
// keep pointing at this folder.
bool channelAnswers(const QString &dataFolder)
{
    DataFolder::setRoot(dataFolder);
    const bool answers = channelAnswers();
    DataFolder::setRoot(QString());
    return answers;
}

// Each child shares the test's owner-only runtime folder and uses the offscreen platform, so no
// display is needed.
QProcessEnvironment clientEnvironment(const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// A client started on its own data folder.
struct Started
{
    QString name;
    // Both members are held by pointer because QProcess cannot be moved, and emplace_back may move
    // the elements when the vector grows. Destroying a Started removes its temporary folder.
    std::unique_ptr<QTemporaryDir> data = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
};
} // namespace

// One client per data folder, with real client processes.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartHandsOverAndEnds()
    {
        QTemporaryDir data;
        QTemporaryDir runtime;
        // The runtime folder is made owner-only (0700), which is what Qt expects of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The test process sees the same runtime folder as the children it starts, so its own
        // probes look where they do.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // Lets the parameterless channelAnswers calls below probe this folder's channel.
        DataFolder::setRoot(data.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The client's debug log tells when it took a hand-over or a payload.
        environment.insert("QT_LOGGING_RULES", "newsclient*.debug=true");

        QProcess first;
        first.setProcessEnvironment(environment);
        // The debug log goes to stderr, so merging the channels lets readAll return those lines.
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", data.path()});
        QVERIFY(first.waitForStarted());
        // The first client is up once its channel answers.
        QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(), 60000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(NEWSCLIENT_EXECUTABLE),
                     {"--data-dir", data.path(), "--window-size", "320x480"});
        // The second start must exit by itself after handing over. waitForFinished returns false
        // if it is still running after 30 s.
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAll().constData());
        // readAll only returns what has arrived since the last read, so the output is gathered
        // across retries before it is searched.
        QByteArray firstOutput;
        QTRY_VERIFY_WITH_TIMEOUT((firstOutput += first.readAll()).contains("a second start handed over"),
                                 20000);
        QCOMPARE(first.state(), QProcess::Running);

        // Payloads still reach the running client.
        QTemporaryDir files;
        QFile payload(files.filePath("payload.json"));
        QVERIFY(payload.open(QIODevice::WriteOnly));
        // The notification type given here is the one the log line checked below must name.
        payload.write(R"({"NotificationType":"orderMessage"})");
        payload.close();
        // Its channels are not merged, so its stderr can be read on its own if the exit code is
        // not 0.
        QProcess sender;
        sender.setProcessEnvironment(environment);
        sender.start(QStringLiteral(NEWSCLIENT_EXECUTABLE),
                     {"--data-dir", data.path(), "--push", payload.fileName()});
        QVERIFY(sender.waitForFinished(30000));
        QVERIFY2(sender.exitCode() == 0, sender.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT((firstOutput += first.readAll()).contains("payload received (orderMessage)"),
                                 20000);

        // Once the first client has been killed (kill -9: nothing of it removes its files), the
        // kernel has released its lock and a new start is the data folder's client.
        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QProcess third;
        third.setProcessEnvironment(environment);
        // The third start uses the same folder the killed client left behind. It has to become the
        // running client.
        third.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", data.path()});
        QVERIFY(third.waitForStarted());
        // The root set at the start of the test still applies, so this probes the same folder's
        // channel.
        QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(), 60000);
        QCOMPARE(third.state(), QProcess::Running);
        // terminate asks the client to end normally, unlike the kill above.
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        // Set back so later tests do not start with this folder as the root.
        DataFolder::setRoot(QString());
    }

    // A FIFO, a link (to a file elsewhere) or a folder under any name the client keeps in its data
    // folder: the client still starts (nothing blocks), and nothing is written through the link.
    void specialFilesUnderEveryNameDoNotStopAStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link") << "link";
        QTest::newRow("folder") << "folder";
    }
    void specialFilesUnderEveryNameDoNotStopAStart()
    {
        QFETCH(QString, kind);
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target");
        // Written outside every data folder. Its content is checked once all clients have ended,
        // so a write through any link shows up.
        QVERIFY(DataFolder::writeFileAtomically(target, "elsewhere"));

        // One client per name at once, each on its own data folder.
        std::vector<Started> clients;
        // One client per name, so each special file is the only one in its folder.
        for (const DataFolder::ClientFile file : DataFolder::clientFiles()) {
            Started &client = clients.emplace_back();
            // Used only to name the failing client in messages.
            client.name = DataFolder::relativePath(file);
            // The root is set just long enough to resolve this file's path inside this client's
            // folder.
            DataFolder::setRoot(client.data->path());
            const QString path = DataFolder::filePath(file);
            DataFolder::setRoot(QString());
            if (kind == "fifo")
                QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            else if (kind == "link")
                QVERIFY(QFile::link(target, path));
            else
                QVERIFY(QDir().mkpath(path));
            client.process->setProcessEnvironment(clientEnvironment(runtime.path()));
            client.process->setProcessChannelMode(QProcess::MergedChannels);
            // Every client is started before any of them is waited for, so they all run at the
            // same time.
            client.process->start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", client.data->path()});
            QVERIFY(client.process->waitForStarted());
        }
        for (Started &client : clients) {
            // The wait ends early if the client exits, so a crash is reported at once with its
            // output instead of after 60 s.
            QTRY_VERIFY2_WITH_TIMEOUT(channelAnswers(client.data->path()) ||
                                          client.process->state() != QProcess::Running,
                                      qPrintable(client.name), 60000);
            QVERIFY2(client.process->state() == QProcess::Running,
                     qPrintable(client.name + ": " + client.process->readAll()));
        }
        for (Started &client : clients) {
            client.process->terminate();
            QVERIFY(client.process->waitForFinished(30000));
        }
        QByteArray content;
        // Reads at most 64 bytes. The status must be Read, and the content must still be the
        // original.
        QCOMPARE(DataFolder::readRegularFile(target, 64, content), DataFolder::ReadStatus::Read);
        QCOMPARE(content, QByteArray("elsewhere"));
    }

    // A data folder that another user owns or can write, or one with such a folder the client would
    // use, is refused, with the reason and exit code 1, and nothing is added to it.
    void anotherUsersDataFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QByteArray>("message");
        // An empty folder column means the data folder itself gets the planted mode or owner.
        QTest::newRow("mode 0777") << "" << false << QByteArray("other users can write it (mode 0777)");
        QTest::newRow("owned by nobody")
            << "" << true << QByteArray("it belongs to another user (uid 65534)");
        QTest::newRow("its picture cache owned by nobody, open to all")
            << "Caches/ImageCache" << true
            << QByteArray("Caches/ImageCache: it belongs to another user (uid 65534)");
        QTest::newRow("its web folder owned by nobody, open to all")
            << "WebEngine" << true << QByteArray("WebEngine: it belongs to another user (uid 65534)");
    }
    void anotherUsersDataFolderIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(bool, otherOwner);
        QFETCH(QByteArray, message);
        // Giving the folder to uid 65534 with chown needs root, so those rows are skipped for
        // other users.
        if (otherOwner && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir data;
        const QString planted = folder.isEmpty() ? data.path() : data.path() + "/" + folder;
        QVERIFY(QDir().mkpath(planted));
        QVERIFY(::chmod(QFile::encodeName(planted).constData(),
                        otherOwner && folder.isEmpty() ? 0700 : 0777) == 0);
        if (otherOwner)
            QVERIFY(::chown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
        // Lists every entry below the data folder, hidden and system ones included. The list taken
        // after the run must equal this one.
        const auto entries = [&] {
            QStringList found;
            QDirIterator it(data.path(),
                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return found;
        };
        const QStringList before = entries();
        QProcess client;
        client.setProcessEnvironment(clientEnvironment(runtime.path()));
        client.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", data.path()});
        // A refused start must end by itself, with no need to terminate it.
        QVERIFY(client.waitForFinished(30000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 1);
        const QByteArray error = client.readAllStandardError();
        // The expected text is the folder's path followed by the reason from the data row.
        QVERIFY2(error.contains("the data folder " + QFile::encodeName(data.path()) +
                                " cannot be used: " + message),
                 error.constData());
        QCOMPARE(entries(), before);
    }

    // A folder of the reader's given with --data-dir: the client adds its own files and folders, and
    // changes nothing that was there: the folder's mode, a folder named as an older version's picture
    // cache, and the reader's copies named after the client's files.
    void aGivenFolderIsLeftAsItWas()
    {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir data;
        // QTemporaryDir creates its folder owner-only. 0755 is a mode the client must keep, as
        // checked after both runs.
        QVERIFY(::chmod(QFile::encodeName(data.path()).constData(), 0755) == 0);
        // Copies named like the client's files, plus one image in a folder named like an older
        // version's picture cache.
        const QStringList readers = {"ImageCache/holiday.png", "defaults.plist.backup",
                                     "Preferences/defaults.plist.backup", "Documents/userinfo.xml.backup",
                                     "Documents/cache.db.backup"};
        for (const QString &name : readers) {
            QVERIFY(QDir().mkpath(QFileInfo(data.filePath(name)).path()));
            QFile file(data.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the reader's");
        }
        // Two starts: the second one sees the files the first one created next to the reader's.
        for (int start = 0; start < 2; ++start) {
            QProcess client;
            client.setProcessEnvironment(clientEnvironment(runtime.path()));
            client.setProcessChannelMode(QProcess::MergedChannels);
            client.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", data.path()});
            QVERIFY(client.waitForStarted());
            QTRY_VERIFY2_WITH_TIMEOUT(channelAnswers(data.path()) || client.state() != QProcess::Running,
                                      "the client did not start", 60000);
            QVERIFY2(client.state() == QProcess::Running, client.readAll().constData());
            client.terminate();
            QVERIFY(client.waitForFinished(30000));
        }
        struct stat info
        {
        };
        // Only the permission bits are compared, so file-type bits in st_mode do not matter.
        QVERIFY(::stat(QFile::encodeName(data.path()).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0755u);
        for (const QString &name : readers) {
            QByteArray content;
            QCOMPARE(DataFolder::readRegularFile(data.filePath(name), 64, content),
                     DataFolder::ReadStatus::Read);
            QCOMPARE(content, QByteArray("the reader's"));
        }
        // The old cache folder must hold only the reader's image, with nothing added by either
        // start.
        QVERIFY(QDir(data.filePath("ImageCache")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                QStringList{"holiday.png"});
    }

    // A huge (sparse) session archive or user defaults file is damaged: the start moves it aside and
    // goes on with an empty one; the next start finds none to read.
    void aHugeStoredFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("user archive") << "Documents/userinfo.xml";
        QTest::newRow("user defaults") << "Preferences/defaults.plist";
    }
    void aHugeStoredFileIsMovedAside()
    {
        QFETCH(QString, name);
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir data;
        const QString path = data.filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(4) << 30)); // 4 GiB, taking no room on the disk
        }
        QProcess client;
        client.setProcessEnvironment(clientEnvironment(runtime.path()));
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", data.path()});
        QVERIFY(client.waitForStarted());
        // Waits until exactly one aside copy exists, or the client has stopped. A stopped client
        // fails at the next check and its output is printed.
        QTRY_VERIFY_WITH_TIMEOUT(DataFolder::asideCopies(path, "unreadable").size() == 1 ||
                                     client.state() != QProcess::Running,
                                 60000);
        QVERIFY2(client.state() == QProcess::Running, client.readAll().constData());
        // The channel answering shows that the start went on after moving the file.
        QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(data.path()), 60000);
        client.terminate();
        QVERIFY(client.waitForFinished(30000));
        const QStringList aside = DataFolder::asideCopies(path, "unreadable");
        QCOMPARE(aside.size(), 1);
        // The aside copy still has the full 4 GiB size, so the file was moved, not cut short.
        QCOMPARE(QFileInfo(aside.first()).size(), qint64(4) << 30);
        // What is now at the path is a new, small file. The 4 GiB one was not kept there.
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    }
};

// The test process itself needs no GUI. Only the child clients run a platform, and they use the
// offscreen one.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
