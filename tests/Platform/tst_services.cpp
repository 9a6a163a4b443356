/*
 * Tests the Linux service layer: the push channel, sharing, link opening, the analytics log,
 * device identifiers, the pasteboard and the Services registry. For the push channel, a
 * LocalPushClient listens on a socket in the data folder, and PushClient::deliver sends it a JSON
 * file from a worker thread or a separate process and waits for its answer. Tests share
 * process-wide state: TestDataFolder sets the DataFolder root, RuntimeDir swaps XDG_RUNTIME_DIR,
 * DebugLog sinks capture locals by reference, and fakes are installed in the Services registry.
 * cleanup() resets the registry and the sink after every test, so no sink or fake outlives the
 * locals it points at. VirtualClock runs deferred answers and timed fades on demand.
 */
#include "DesktopUrlRecorder.h"
#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Services/ClipboardPasteboard.h"
#include "Services/FakePasteboard.h"
#include "Services/FakePushClient.h"
#include "Services/FileAnalytics.h"
#include "Services/LinkOpener.h"
#include "Services/LinuxDeviceInfo.h"
#include "Services/LinuxSocialClient.h"
#include "Services/LocalPushClient.h"
#include "Services/Services.h"
#include "Services/ShareSheet.h"
#include "TestDataFolder.h"
#include "UI/Animation.h"
#include "UI/ProgressHUD.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLocalSocket>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtConcurrent>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A private runtime folder for the push socket, as XDG_RUNTIME_DIR.
class RuntimeDir
{
public:
    // The old value is saved first so the destructor can put it back. The new temporary folder is
    // made owner-only before the variable points at it.
    RuntimeDir() : m_old(qgetenv("XDG_RUNTIME_DIR"))
    {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    }
    ~RuntimeDir() { qputenv("XDG_RUNTIME_DIR", m_old); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    // The file is always named payload.json inside the given folder, and Truncate makes a second
    // write replace the earlier content.
    const QString path = dir.filePath(QStringLiteral("payload.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

// The sender waits for the client's answer, which the client on this thread gives: it runs beside.
QFuture<bool> deliverInBackground(const QString &file, QString *error)
{
    // deliver blocks until the client answers, and the client answers from the main thread's event
    // loop. Running the sender in the thread pool leaves the main thread free to spin that loop in
    // the WAIT_ macros. The error string must outlive the future, so callers wait for it to
    // finish.
    return QtConcurrent::run([file, error] { return PushClient::deliver(file, error); });
}

QStringList logLines()
{
    // A log that cannot be opened yields an empty list. Skipping empty parts keeps a trailing
    // newline from counting as a line.
    QFile file(FileAnalytics::logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // This runs after every test function. It puts the default services back and detaches a
        // sink that may point at a destroyed local list.
        Services::reset();
        DebugLog::setSink({});
    }

    // Push

    void payloadThroughTheLocalSocketReachesTheSignal()
    {
        TestDataFolder folder;
        RuntimeDir runtime;
        QStringList log;
        DebugLog::setSink([&](const QString &line) { log << line; });
        LocalPushClient client;
        client.start(QString());
        QVERIFY(client.isListening());
        // In the data folder itself, whatever the runtime folder.
        QCOMPARE(PushClient::socketPath(), QDir(DataFolder::root()).canonicalPath() + "/newsclient.socket");
        // Masking with the "other" bits checks that users outside the owner and group can neither
        // read nor write the socket.
        QCOMPARE(QFileInfo(PushClient::socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        QSignalSpy received(&client, &PushClient::didReceiveRemoteNotification);
        QTemporaryDir files;
        const QString file = writeFile(files, R"({"NotificationType":"news","aid":"31337","title":"秘密标题",
                                                  "aps":{"alert":"新闻来了"}})");
        QString error;
        QFuture<bool> delivered = deliverInBackground(file, &error);
        // The signal is awaited before the future, because the sender only returns once the client
        // has read the payload and answered.
        WAIT_COMPARE(received.count(), 1);
        WAIT_VERIFY(delivered.isFinished());
        QVERIFY2(delivered.result(), qPrintable(error));
        // The first emission's first argument is the parsed payload, received as a QVariantMap.
        const QVariantMap payload = received.first().first().toMap();
        QCOMPARE(payload.value("NotificationType").toString(), QStringLiteral("news"));
        QCOMPARE(payload.value("aid").toString(), QStringLiteral("31337"));
        QCOMPARE(payload.value("aps").toMap().value("alert").toString(), QStringLiteral("新闻来了"));
        // Only the type is logged, never the payload.
        QVERIFY(log.join('\n').contains("news"));
        QVERIFY(!log.join('\n').contains("31337"));
        QVERIFY(!log.join('\n').contains("秘密标题"));
        QVERIFY(!log.join('\n').contains("新闻来了"));
    }

    void deliverRefusesWhatIsNoPayload_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("listening");
        QTest::newRow("array") << QByteArray("[1,2]") << true;
        QTest::newRow("broken") << QByteArray("{\"a\":") << true;
        QTest::newRow("empty") << QByteArray() << true;
        // A value of 70,000 characters makes this payload larger than the channel accepts.
        QTest::newRow("too large") << QByteArray("{\"a\":\"" + QByteArray(70000, 'x') + "\"}") << true;
        // Numbers that grow when written out ("1e-07"): what is sent is too large.
        QByteArray grows = "{\"a\":[1e-7";
        // The file holds 14,001 numbers and is 70,012 bytes long. Written out, each "1e-7" becomes
        // "1e-07", which adds about 14,000 bytes to what would be sent.
        for (int i = 0; i < 14000; ++i)
            grows += ",1e-7";
        QTest::newRow("sent form too large") << grows + "]}" << true;
        // In this row the client never starts, so the payload itself is valid but nothing listens.
        QTest::newRow("no client") << QByteArray("{\"NotificationType\":\"news\"}") << false;
    }
    void deliverRefusesWhatIsNoPayload()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, listening);
        TestDataFolder folder;
        RuntimeDir runtime;
        LocalPushClient client;
        if (listening)
            client.start(QString());
        QSignalSpy received(&client, &PushClient::didReceiveRemoteNotification);
        QTemporaryDir files;
        const QString file = writeFile(files, content);
        QString error;
        QFuture<bool> delivered =
            QtConcurrent::run([file, &error] { return PushClient::deliver(file, &error); });
        // Each row must fail with a non-empty error and must never reach the client's signal.
        WAIT_VERIFY(delivered.isFinished());
        QVERIFY(!delivered.result());
        QVERIFY(!error.isEmpty());
        QCOMPARE(received.count(), 0);
        // A file that does not exist is refused, here through the overload with no error string.
        QVERIFY(!PushClient::deliver(files.filePath("missing.json")));
    }

    // The limit holds for what is sent: a loosely laid out file whose compact form fits goes through.
    void deliverChecksTheSizeOfWhatItSends()
    {
        TestDataFolder folder;
        RuntimeDir runtime;
        LocalPushClient client;
        client.start(QString());
        QSignalSpy received(&client, &PushClient::didReceiveRemoteNotification);
        QByteArray loose = "{\"NotificationType\": \"news\", \"list\": [";
        for (int i = 0; i < 9000; ++i)
            loose += QByteArray(i ? ",\n        " : "\n        ") + "1";
        loose += "\n    ]\n}";
        QVERIFY(loose.size() > PushClient::kMaxPayloadBytes);
        QTemporaryDir files;
        const QString file = writeFile(files, loose);
        QString error;
        QFuture<bool> delivered =
            QtConcurrent::run([file, &error] { return PushClient::deliver(file, &error); });
        WAIT_VERIFY(delivered.isFinished());
        QVERIFY2(delivered.result(), qPrintable(error));
        QCOMPARE(received.count(), 1);
        // All 9000 numbers arrive, so the file was sent whole and not cut down to fit the limit.
        QCOMPARE(received.first().first().toMap().value("list").toList().size(), 9000);
    }

    void socketPathRules()
    {
        RuntimeDir runtime;
        {
            // A data folder that cannot be made: no channel, never a socket in "/".
            TestDataFolder folder;
            // A regular file named "file" blocks the path below, so the root folder "file/data"
            // can never be created.
            QVERIFY(DataFolder::writeFileAtomically(folder.path() + "/file", "x"));
            DataFolder::setRoot(folder.path() + "/file/data");
            QVERIFY(PushClient::socketPath().isEmpty());
            LocalPushClient client;
            QSignalSpy failed(&client, &PushClient::didFailToRegisterForRemoteNotifications);
            VirtualClock clock;
            client.registerForRemoteNotifications(PushClient::Alert);
            // Registration fails on a later pass of the loop, and flush() runs that pass. The
            // sender also refuses, since there is no channel to deliver to.
            clock.flush();
            QCOMPARE(failed.count(), 1);
            QVERIFY(!client.isListening());
            QVERIFY(!PushClient::deliver("/dev/null"));
        }
        // A path too long for a socket address: the data folder reached through each process's own
        // descriptor of it, and the channel works.
        TestDataFolder folder;
        // The two 60-character folders push the data folder's path beyond what a Unix socket
        // address can hold.
        const QString deep = folder.path() + "/" + QString(60, 'a') + "/" + QString(60, 'b');
        QVERIFY(QDir().mkpath(deep));
        DataFolder::setRoot(deep);
        QCOMPARE(DataFolder::prepareRoot(), QString());
        const QString path = PushClient::socketPath();
        QVERIFY(path.startsWith("/proc/self/fd/"));
        // The Linux sockaddr_un path field holds 108 bytes, and the path through the descriptor
        // must fit within it.
        QVERIFY(QFile::encodeName(path).size() < 108);
        LocalPushClient client;
        client.start(QString());
        QVERIFY(client.isListening());
        // Although it is addressed through the descriptor, the socket file is made inside the deep
        // folder itself.
        QVERIFY(QFileInfo::exists(deep + "/newsclient.socket"));
        QSignalSpy received(&client, &PushClient::didReceiveRemoteNotification);
        QTemporaryDir files;
        const QString file = writeFile(files, R"({"NotificationType":"news"})");
        QString error;
        QFuture<bool> delivered = deliverInBackground(file, &error);
        WAIT_COMPARE(received.count(), 1);
        WAIT_VERIFY(delivered.isFinished());
        QVERIFY2(delivered.result(), qPrintable(error));
    }

    // Payloads and a second start's arguments go only to a client of this user: a channel another
    // user listens on is refused before anything is sent.
    void theChannelsListenerMustBeThisUser()
    {
        // Switching the child to another user needs root, so the test is skipped for anyone else.
        if (::geteuid() != 0)
            QSKIP("listening as another user needs root");
        TestDataFolder folder;
        RuntimeDir runtime;
        const QByteArray path = QFile::encodeName(PushClient::socketPath());
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(server >= 0);
        // address{} zero-fills the structure, so the copied path stays terminated as long as it is
        // shorter than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QVERIFY(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        // The listener's user is the one that calls listen(): another user, answering "OK" to all.
        const pid_t child = ::fork();
        if (child == 0) {
            // The child changes its group before its user, because once the user is changed the
            // group can no longer be changed. If either change or listen() fails, the child exits.
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 ||
                ::listen(server, 4) != 0)
                ::_exit(1);
            // The child accepts connections and answers every one with "OK" until the parent kills
            // it.
            for (;;) {
                const int connection = ::accept(server, nullptr, nullptr);
                if (connection >= 0 && ::write(connection, "OK\n", 3) < 0)
                    ::_exit(1);
            }
        }
        ::close(server);
        QString error;
        // The refusal must come from the owner check, before anything is sent, and not from the
        // fake "OK" reply.
        QVERIFY(!PushClient::activateRunningClient({"--window-size", "320x480"}, &error, 10000));
        QVERIFY2(error.contains("belongs to another user"), qPrintable(error));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    // A FIFO or a link in the place of the token or the analytics log: nothing blocks, nothing is
    // written through the link.
    void specialFilesAreNotOpened()
    {
        TestDataFolder folder;
        const QString token = DataFolder::root() + "/push-token";
        // A FIFO at the token path would block a plain open. Here the token still comes back as 32
        // bytes, and a regular file now stands in the FIFO's place.
        QVERIFY(::mkfifo(QFile::encodeName(token).constData(), 0600) == 0);
        QCOMPARE(LocalPushClient::deviceToken().size(), 32);
        QVERIFY(DataFolder::isRegularFile(token));

        // With a FIFO at the log path, start() reports through DebugLog that it cannot write, and
        // it does not block.
        QVERIFY(::mkfifo(QFile::encodeName(FileAnalytics::logPath()).constData(), 0600) == 0);
        QStringList log;
        DebugLog::setSink([&](const QString &line) { log << line; });
        FileAnalytics analytics;
        analytics.start("key");
        QVERIFY(log.join('\n').contains("analytics: cannot write"));
        QFile::remove(FileAnalytics::logPath());

        const QString target = folder.path() + "/elsewhere.txt";
        QVERIFY(DataFolder::writeFileAtomically(target, "mine"));
        // The log path becomes a link to another file, and after start() that file must still hold
        // exactly "mine".
        QVERIFY(QFile::link(target, FileAnalytics::logPath()));
        analytics.start("key");
        QByteArray data;
        QCOMPARE(DataFolder::readRegularFile(target, 64, data), DataFolder::ReadStatus::Read);
        QCOMPARE(data, QByteArray("mine"));
    }

    void deliverReadsNoMoreThanAPayloadFromADevice()
    {
        TestDataFolder folder;
        RuntimeDir runtime;
        QString error;
        // A device reports no size and never ends.
        QVERIFY(!PushClient::deliver(QStringLiteral("/dev/zero"), &error));
        QVERIFY2(error.contains("larger"), qPrintable(error));
    }

    // The sender is run from scripts and terminals without a display.
    void pushCommandNeedsNoDisplay()
    {
        TestDataFolder folder;
        RuntimeDir runtime;
        LocalPushClient client;
        client.start(QString());
        QSignalSpy received(&client, &PushClient::didReceiveRemoteNotification);
        QTemporaryDir files;
        const QString file = writeFile(files, R"({"NotificationType":"orderMessage"})");

        // The sender is the built executable, run as its own process with every display variable
        // removed.
        QProcess sender;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // The sender finds the client whatever its runtime folder says.
        QTemporaryDir otherRuntime;
        // Its runtime folder differs from the client's, so it can only find the socket through the
        // data folder given by --data-dir.
        environment.insert("XDG_RUNTIME_DIR", otherRuntime.path());
        sender.setProcessEnvironment(environment);
        QSignalSpy finished(&sender, &QProcess::finished);
        sender.start(QStringLiteral(NEWSCLIENT_EXECUTABLE),
                     {"--data-dir", DataFolder::root(), "--push", file});
        QVERIFY(finished.wait(20000));
        QVERIFY2(sender.exitStatus() == QProcess::NormalExit && sender.exitCode() == 0,
                 sender.readAllStandardError().constData());
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toMap().value("NotificationType").toString(),
                 QStringLiteral("orderMessage"));

        // With --push but no file, the sender exits with code 2.
        sender.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", DataFolder::root(), "--push"});
        QVERIFY(finished.wait(20000));
        QCOMPARE(sender.exitCode(), 2); // usage
    }

    void malformedLineIsAnsweredWithAnError()
    {
        TestDataFolder folder;
        RuntimeDir runtime;
        LocalPushClient client;
        client.start(QString());
        QSignalSpy received(&client, &PushClient::didReceiveRemoteNotification);
        QLocalSocket socket;
        socket.connectToServer(PushClient::socketPath());
        WAIT_COMPARE(socket.state(), QLocalSocket::ConnectedState);
        // The line is valid JSON but not an object. The client answers "ERR" on its own line and
        // emits nothing.
        socket.write("\"just text\"\n");
        WAIT_VERIFY(socket.canReadLine());
        QCOMPARE(socket.readLine().trimmed(), QByteArray("ERR"));
        QCOMPARE(received.count(), 0);
    }

    void leftoverSocketFileIsReplaced()
    {
        TestDataFolder folder;
        RuntimeDir runtime;
        // An empty regular file at the socket path is left over from an earlier run, and start()
        // still ends up listening.
        QFile leftover(PushClient::socketPath());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        LocalPushClient client;
        client.start(QString());
        QVERIFY(client.isListening());
    }

    // Whatever else holds the channel's name (a folder, a link to one, a FIFO) is moved aside with its
    // content, a warning says so, and the channel opens.
    void whatHoldsTheChannelsNameIsMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a folder") << "link";
        QTest::newRow("FIFO") << "fifo";
    }
    void whatHoldsTheChannelsNameIsMovedAside()
    {
        QFETCH(QString, kind);
        TestDataFolder folder;
        RuntimeDir runtime;
        const QString path = PushClient::socketPath();
        QTemporaryDir elsewhere;
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
            QFile kept(path + "/kept.txt");
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("kept");
        } else if (kind == "link") {
            QVERIFY(QFile::link(elsewhere.path(), path));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        // The warning must appear and is kept out of the test output. It names both the old path
        // and the new "not-a-socket-" name.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("push: .*newsclient\\.socket was no socket; moved "
                                                "aside to .*newsclient\\.socket\\.not-a-socket-"));
        LocalPushClient client;
        client.start(QString());
        QVERIFY(client.isListening());
        // System and Hidden are needed so that a FIFO or a link among the moved entries is still
        // listed.
        QStringList aside = QFileInfo(path).dir().entryList({"newsclient.socket.not-a-socket-*"},
                                                            QDir::AllEntries | QDir::System | QDir::Hidden);
        QCOMPARE(aside.size(), 1);
        // The entry name is replaced with its full path for the checks that follow.
        aside.first() = QFileInfo(path).dir().filePath(aside.first());
        if (kind == "folder") {
            QFile kept(aside.first() + "/kept.txt");
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("kept"));
        }
        // A link is moved as a link and never followed, so its target folder is left as it was.
        QCOMPARE(QFileInfo(aside.first()).isSymLink(), kind == "link");
        QVERIFY(QFileInfo::exists(elsewhere.path())); // a link's target is untouched
        QLocalSocket socket;
        socket.connectToServer(path);
        QVERIFY(socket.waitForConnected(2000));
    }

    void secondClientOfTheSameFolderFailsToRegister()
    {
        TestDataFolder folder;
        RuntimeDir runtime;
        VirtualClock clock;
        LocalPushClient first;
        first.start(QString());
        QVERIFY(first.isListening());
        LocalPushClient second;
        QSignalSpy failed(&second, &PushClient::didFailToRegisterForRemoteNotifications);
        QSignalSpy registered(&second, &PushClient::didRegisterForRemoteNotifications);
        // The first client already holds the channel for this data folder. The second one's
        // registration fails on the next pass, and the first keeps listening.
        second.registerForRemoteNotifications(PushClient::Alert);
        clock.flush();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(registered.count(), 0);
        QVERIFY(first.isListening());
    }

    void deviceTokenIsMadeOncePerInstall()
    {
        QByteArray token;
        {
            TestDataFolder folder;
            RuntimeDir runtime;
            VirtualClock clock;
            QByteArray again;
            {
                LocalPushClient client;
                QSignalSpy registered(&client, &PushClient::didRegisterForRemoteNotifications);
                const PushClient::NotificationCategory category{
                    "category1",
                    {{"action1_identifier", "Accept", true, false, false},
                     {"action2_identifier", "Reject", false, true, true}}};
                // The types and categories given here are stored, and registeredTypes() and
                // registeredCategories() read them back.
                client.registerForRemoteNotifications(
                    PushClient::Badge | PushClient::Sound | PushClient::Alert, {category});
                QCOMPARE(registered.count(), 0); // answered on a later pass of the main loop
                clock.flush();
                QCOMPARE(registered.count(), 1);
                token = registered.first().first().toByteArray();
                QCOMPARE(token.size(), 32);
                QCOMPARE(client.registeredTypes(), PushClient::Badge | PushClient::Sound | PushClient::Alert);
                QCOMPARE(client.registeredCategories().size(), 1);
                QCOMPARE(client.registeredCategories().first().actions.at(1).title, QStringLiteral("Reject"));
            }
            // A restart of the client keeps the token.
            LocalPushClient restarted;
            QSignalSpy registered(&restarted, &PushClient::didRegisterForRemoteNotifications);
            restarted.registerForRemoteNotifications(PushClient::Alert);
            clock.flush();
            // A new client in the same data folder reads the stored token back instead of making a
            // new one.
            QCOMPARE(registered.first().first().toByteArray(), token);
            // The token file is not readable by group or others.
            QCOMPARE(QFileInfo(DataFolder::root() + "/push-token").permissions() &
                         (QFile::ReadGroup | QFile::ReadOther),
                     QFile::Permissions());
        }
        TestDataFolder otherInstall;
        // A fresh data folder means a new install, and it gets a different token.
        QVERIFY(LocalPushClient::deviceToken() != token);
    }

    // Sharing

    void shareSheetListsThePlatformsAndCopiesTheLinkForWeChat()
    {
        VirtualClock clock;
        auto pasteboard = std::make_unique<FakePasteboard>();
        // The registry owns the fake, and board is only a view of it. That view stays valid until
        // cleanup() resets the registry.
        FakePasteboard *board = pasteboard.get();
        Services::setPasteboard(std::move(pasteboard));
        LinuxSocialClient client;
        client.configure(
            {"key", "wxid", "secret", "1234", "qqkey", QUrl("http://127.0.0.1:8809/app"), {}, true});
        QWidget window;
        window.resize(375, 667);
        window.show();
        QStringList filledFor;
        QList<QPair<QString, int>> finished;
        // An empty platform list shows every platform. The first callback may change the content
        // before sharing, and the second reports the platform and a result code.
        client.presentShareSheet(
            &window, {"标题", "描述", QUrl("https://news.example.com/a/1.html"), "share-icon"}, {},
            [&](const QString &platform, SocialClient::ShareContent &content) {
                filledFor << platform;
                content.text += "!";
            },
            [&](const QString &platform, int code) {
                finished.append({platform, code});
            });

        auto *sheet = window.findChild<ShareSheet *>();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->platforms(), SocialClient::allPlatforms());
        QStringList labels;
        for (QPushButton *button : sheet->buttons())
            labels << button->text();
        QCOMPARE(labels,
                 (QStringList{"微信好友", "微信朋友圈", "QQ好友", "QQ空间", "新浪微博", "短信", "邮件"}));

        // The first button is the one reported as "wxsession". The fill callback runs, the result
        // code is 200, and the pasteboard gets the link rather than the text.
        QTest::mouseClick(sheet->buttons().at(0), Qt::LeftButton);
        QCOMPARE(filledFor, QStringList{"wxsession"});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), qMakePair(QStringLiteral("wxsession"), 200));
        QCOMPARE(board->writes, QStringList{"https://news.example.com/a/1.html"});
        // Closed at once: it fades out taking no more taps.
        QVERIFY(!sheet->isShown());
        QVERIFY(Animation::isFadedOut(sheet));
        auto *toast = window.findChild<QLabel *>("ShareToast");
        QVERIFY(toast);
        QCOMPARE(toast->text(), QStringLiteral("链接已复制"));
        QVERIFY(toast->isVisible());
        // 1500 ms of clock lets the toast and the faded sheet finish. Delivering DeferredDelete
        // events then destroys them, so findChild no longer finds them.
        clock.advance(1500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.findChild<QLabel *>("ShareToast"));
        QVERIFY(!window.findChild<ShareSheet *>());
    }

    void weChatWithoutAWebLinkSharesTheConfiguredLink_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("none") << QUrl();
        QTest::newRow("javascript") << QUrl("javascript:alert(1)");
        QTest::newRow("file") << QUrl("file:///etc/passwd");
    }
    void weChatWithoutAWebLinkSharesTheConfiguredLink()
    {
        QFETCH(QUrl, url);
        auto pasteboard = std::make_unique<FakePasteboard>();
        FakePasteboard *board = pasteboard.get();
        Services::setPasteboard(std::move(pasteboard));
        SocialClient::Configuration configuration;
        configuration.shareUrl = QUrl("http://127.0.0.1:8809/app");
        // With no web link in the content, the configured share URL is put on the pasteboard
        // instead, with no window needed.
        const int code = LinuxSocialClient::share("qq", {"t", "text", url, {}}, configuration, nullptr);
        QCOMPARE(code, int(SocialClient::Success));
        QCOMPARE(board->string(), QStringLiteral("http://127.0.0.1:8809/app"));
    }

    void webMailAndSmsShares_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The link's query has & and = in it, so the encoding of nested URLs is checked.
        const QString link = "https://news.example.com/a?id=1&x=2";
        QTest::newRow("qzone") << "qzone"
                               << "https"
                               << "sns.qzone.qq.com"
                               << "url" << link;
        QTest::newRow("sina") << "sina"
                              << "https"
                              << "service.weibo.com"
                              << "title"
                              << "看看 这个+那个";
        QTest::newRow("sms") << "sms"
                             << "sms"
                             << ""
                             << "body" << ("看看 这个+那个 " + link);
        QTest::newRow("email") << "email"
                               << "mailto"
                               << ""
                               << "body" << ("看看 这个+那个 " + link);
    }
    void webMailAndSmsShares()
    {
        QFETCH(QString, platform);
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        DesktopUrlRecorder desktop;
        // The title holds "&", and the text holds a space and "+", so the email subject and the
        // body show whether these survive encoding.
        const SocialClient::ShareContent content{
            "标题&", "看看 这个+那个", QUrl("https://news.example.com/a?id=1&x=2"), {}};
        QCOMPARE(LinuxSocialClient::share(platform, content, {}, nullptr), int(SocialClient::Success));
        QCOMPARE(desktop.urls.size(), 1);
        const QUrl opened = desktop.urls.first();
        QCOMPARE(opened.scheme(), scheme);
        QCOMPARE(opened.host(), host);
        // Values are compared fully decoded: SMS and email bodies are the text, a space, then the
        // link.
        QCOMPARE(QUrlQuery(opened).queryItemValue(key, QUrl::FullyDecoded), expected);
        if (platform == "email")
            QCOMPARE(QUrlQuery(opened).queryItemValue("subject", QUrl::FullyDecoded),
                     QStringLiteral("标题&"));
    }

    void cancelledSheetSaysSo()
    {
        LinuxSocialClient client;
        QWidget window;
        window.resize(375, 667);
        window.show();
        QList<QPair<QString, int>> finished;
        client.presentShareSheet(&window, {}, {"sms", "email", "bogus"}, {},
                                 [&](const QString &platform, int code) {
                                     finished.append({platform, code});
                                 });
        auto *sheet = window.findChild<ShareSheet *>();
        QCOMPARE(sheet->platforms(), (QStringList{"sms", "email"}));
        // A click at (100, 50) lands on the dimmed part, which cancels the sheet with an empty
        // platform name. "bogus" was already dropped from the list shown.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(100, 50)); // the dimmed part
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), qMakePair(QString(), int(SocialClient::Cancelled)));
        // After the sheet closes, a tap on its first button reports nothing more.
        sheet->tap(0); // a closed sheet shares nothing
        QCOMPARE(finished.size(), 1);
    }

    void qqSignInIsUnavailable()
    {
        VirtualClock clock;
        LinuxSocialClient client;
        QList<SocialClient::Response> responses;
        // The Unavailable answer comes on a later pass of the loop, not within the call, and its
        // message names QQ.
        client.loginWithQQ(nullptr, [&](const SocialClient::Response &response) { responses << response; });
        QVERIFY(responses.isEmpty());
        clock.flush();
        QCOMPARE(responses.size(), 1);
        QCOMPARE(responses.first().responseCode, int(SocialClient::Unavailable));
        QVERIFY(responses.first().message.contains("QQ"));
    }

    void openUrlCallbacks()
    {
        LinuxSocialClient client;
        SocialClient::Configuration configuration;
        configuration.wechatAppId = "wxabc";
        configuration.qqAppId = "1234";
        client.configure(configuration);
        // Accepted callback schemes come from the configured ids: the WeChat app id itself, and
        // "tencent" followed by the QQ app id.
        QVERIFY(client.handleOpenURL(QUrl("wxabc://oauth?code=1")));
        QVERIFY(client.handleOpenURL(QUrl("tencent1234://qzapp")));
        QVERIFY(!client.handleOpenURL(QUrl("https://example.com")));
        QVERIFY(!client.handleOpenURL(QUrl("tencent9://qzapp")));
    }

    // Outside links

    void linkOpener_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.com/a" << true;
        QTest::newRow("https") << "https://example.com/a" << true;
        // Only http and https links with a host, and the store scheme, are opened.
        QTest::newRow("store") << (Settings::storeScheme() + "://itunes.example.com/app/id1") << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.com/f" << false;
        QTest::newRow("mailto") << "mailto:a@example.com" << false;
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("relative") << "/app" << false;
    }
    void linkOpener()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        DesktopUrlRecorder desktop(
            {"http", "https", Settings::storeScheme(), "file", "javascript", "ftp", "mailto"});
        QStringList log;
        DebugLog::setSink([&](const QString &line) { log << line; });
        QCOMPARE(LinkOpener::open(QUrl(link)), opened);
        QCOMPARE(desktop.urls.size(), opened ? 1 : 0);
        // Each refused link writes exactly one log line, and that line leaves out the path and the
        // script text.
        QCOMPARE(log.size(), opened ? 0 : 1);
        if (!opened)
            QVERIFY(!log.first().contains("passwd") && !log.first().contains("alert"));
    }

    // A link that nothing on the desktop opens (no web browser) is said on the window, with one
    // warning line naming its scheme only.
    void linkNothingOpensIsSaidOnTheWindow_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<bool>("built");
        QTest::newRow("web link") << QUrl("https://example.com/secret-path") << false;
        QTest::newRow("a share's mail link") << QUrl("mailto:?subject=x&body=y") << true;
    }
    void linkNothingOpensIsSaidOnTheWindow()
    {
        QFETCH(QUrl, link);
        QFETCH(bool, built);
        VirtualClock clock;
        Window window;
        window.makeKeyAndVisible();
        // No handler stands in for the desktop: the offscreen platform opens nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openUrl"));
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("link: no program opens %1 links").arg(link.scheme())));
        // The web row goes through open() and the mail row through openBuiltLink(). Both fail and
        // leave one HUD on the key window.
        QVERIFY(!(built ? LinkOpener::openBuiltLink(link) : LinkOpener::open(link)));
        const QList<ProgressHUD *> huds = ProgressHUD::HUDsForView(&window);
        QCOMPARE(huds.size(), 1);
        QCOMPARE(huds.first()->text(), LinkOpener::kCannotOpenText);
        QVERIFY(huds.first()->isVisible());
        // The HUD is gone once its display time, its fade and a 100 ms margin have passed.
        clock.advance(LinkOpener::kCannotOpenMs + ProgressHUD::kFadeMs + 100);
        QVERIFY(ProgressHUD::HUDsForView(&window).isEmpty());
    }

    // Analytics

    void analyticsWritesLines()
    {
        TestDataFolder folder;
        VirtualClock clock;
        FileAnalytics analytics;
        analytics.start("secret-app-key");
        analytics.beginLogPageView("新闻详情页");
        clock.advance(1500);
        // 1500 ms of virtual time passes between the two page calls, so the page_end line records
        // 1500.
        analytics.endLogPageView("新闻详情页");
        analytics.setAppVersion("2.1");
        analytics.checkUpdate();
        // Tabs and newlines inside names are written as spaces, so each record stays one line of
        // tab-separated fields.
        analytics.event("share\tx", {{"platform", "qq"}});
        analytics.beginLogPageView("a\nforged\tline");

        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 7);
        QStringList kinds;
        for (const QString &line : lines) {
            const QStringList fields = line.split('\t');
            QVERIFY(QDateTime::fromString(fields.first(), Qt::ISODateWithMs).isValid());
            // The first field must be an ISO date with milliseconds. The other fields are joined
            // with "|" for comparison.
            kinds << fields.mid(1).join('|');
        }
        QCOMPARE(kinds, (QStringList{"start", "page_begin|新闻详情页", "page_end|新闻详情页|1500",
                                     "app_version|2.1", "check_update|2.1",
                                     "event|share x|{\"platform\":\"qq\"}", "page_begin|a forged line"}));
        // The app key given to start() is never written to the log, and the log is not readable by
        // group or others.
        QVERIFY(!lines.join('\n').contains("secret-app-key"));
        QCOMPARE(QFileInfo(FileAnalytics::logPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    void analyticsLogIsMadeOwnerOnly()
    {
        TestDataFolder folder;
        // With no mask, only the mode given at creation keeps others out.
        const mode_t oldMask = ::umask(0);
        FileAnalytics analytics;
        analytics.start("key");
        ::umask(oldMask);
        QCOMPARE(QFileInfo(FileAnalytics::logPath()).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    void analyticsLogKeepsOnePreviousFile()
    {
        TestDataFolder folder;
        VirtualClock clock;
        FileAnalytics analytics;
        QCOMPARE(analytics.maxSize(), 1024 * 1024);
        analytics.setMaxSize(250);
        QStringList written;
        auto record = [&](int n) {
            // The id is zero-padded to three digits, so record(6) writes "e006".
            const QString id = QStringLiteral("e%1").arg(n, 3, 10, QLatin1Char('0'));
            analytics.event(id);
            written << id;
        };
        auto idsIn = [](const QString &path) {
            QFile file(path);
            QStringList ids;
            if (!file.open(QIODevice::ReadOnly))
                return ids;
            for (const QByteArray &line : file.readAll().split('\n')) {
                // The third tab-separated field of each line is the event name.
                if (!line.isEmpty())
                    ids << QString::fromUtf8(line.split('\t').value(2));
            }
            return ids;
        };
        // Each record is 39 bytes: six fit under the limit.
        for (int n = 0; n < 6; ++n)
            record(n);
        QVERIFY(!QFile::exists(FileAnalytics::previousLogPath()));
        QCOMPARE(idsIn(FileAnalytics::logPath()), written);

        // Six records are 234 bytes, and a seventh would make 273, over the limit of 250. The
        // current file therefore becomes the previous file before "e006" is written.
        record(6); // would pass the limit: the file moves aside
        QCOMPARE(idsIn(FileAnalytics::previousLogPath()), written.mid(0, 6));
        QCOMPARE(idsIn(FileAnalytics::logPath()), QStringList{"e006"});

        for (int n = 7; n < 14; ++n)
            record(n);
        // The second move replaced the older file; nothing newer was lost.
        const QStringList previous = idsIn(FileAnalytics::previousLogPath());
        const QStringList current = idsIn(FileAnalytics::logPath());
        // Records e007 to e011 join e006 to make six, and e012 forces a second move. The previous
        // file then holds e006 to e011 and the current one e012 and e013.
        QCOMPARE(previous.first(), "e006");
        QCOMPARE(previous + current, written.mid(6));
        // Both files stay within the limit and are neither readable by group or others nor
        // writable by others.
        for (const QString &path : {FileAnalytics::logPath(), FileAnalytics::previousLogPath()}) {
            QVERIFY(QFileInfo(path).size() <= 250);
            QCOMPARE(QFileInfo(path).permissions() &
                         (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
    }

    // Device and pasteboard

    void deviceIdentifiersAreMadeOncePerInstall()
    {
        QString vendor, device;
        {
            TestDataFolder folder;
            LinuxDeviceInfo info;
            vendor = info.vendorIdentifier();
            device = info.deviceIdentifier();
            // The vendor id has the uppercase 8-4-4-4-12 form, and the device id is 40 lowercase
            // hex digits. New LinuxDeviceInfo objects read the same values back.
            QVERIFY(
                QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(vendor).hasMatch());
            QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(device).hasMatch());
            QCOMPARE(LinuxDeviceInfo().vendorIdentifier(), vendor);
            QCOMPARE(LinuxDeviceInfo().deviceIdentifier(), device);
            QVERIFY(!info.hardwareName().isEmpty());
            QVERIFY(!info.systemVersion().isEmpty());
        }
        TestDataFolder otherInstall;
        QVERIFY(LinuxDeviceInfo().vendorIdentifier() != vendor);
    }

    void corruptIdentifierFileIsMadeAnew()
    {
        TestDataFolder folder;
        // The identifier file is not valid JSON, so a new vendor id is made, stored, and returned
        // again by a fresh read.
        QVERIFY(
            DataFolder::writeFileAtomically(DataFolder::root() + "/device-ids.json", "[\"not\", {an object"));
        const QString vendor = LinuxDeviceInfo().vendorIdentifier();
        QVERIFY(!vendor.isEmpty());
        QCOMPARE(LinuxDeviceInfo().vendorIdentifier(), vendor);
    }

    void clipboardPasteboard()
    {
        ClipboardPasteboard board;
        // The string contains non-ASCII characters and a double space, and it must come back
        // unchanged.
        board.setString("卡号: 1  密码: 2");
        QCOMPARE(board.string(), QStringLiteral("卡号: 1  密码: 2"));
    }

    void secretsAreMarkedForClipboardManagers()
    {
        ClipboardPasteboard board;
        board.setSecretString("卡号: 3  密码: 4");
        QCOMPARE(board.string(), QStringLiteral("卡号: 3  密码: 4"));
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // The secret copy carries the KDE password-manager hint with the value "secret". A plain
        // copy made afterwards replaces the clipboard data, and the hint goes with it.
        QCOMPARE(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        // A plain copy carries no mark.
        board.setString("plain");
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat("x-kde-passwordManagerHint"));
    }

    void registryHoldsWhatTestsInstall()
    {
        // By default, the registry holds the Linux implementations. setPush() replaces one of
        // them, and reset() brings the defaults back.
        QVERIFY(qobject_cast<LocalPushClient *>(Services::push()));
        auto fake = std::make_unique<FakePushClient>();
        FakePushClient *pointer = fake.get();
        Services::setPush(std::move(fake));
        QCOMPARE(Services::push(), pointer);
        Services::reset();
        QVERIFY(qobject_cast<LocalPushClient *>(Services::push()));
        QVERIFY(dynamic_cast<LinuxSocialClient *>(Services::social()));
        QVERIFY(dynamic_cast<FileAnalytics *>(Services::analytics()));
    }
};

// Because QtWidgets is included, QTEST_MAIN creates a QApplication, which the share sheet and
// other widgets need.
QTEST_MAIN(TestServices)
#include "tst_services.moc"
