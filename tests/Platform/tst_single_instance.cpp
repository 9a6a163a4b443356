#include "Foundation/DataFolder.h"
#include "Services/PushClient.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Whether a client listens on the channel of the current data folder.
bool channelAnswers()
{
    QLocalSocket probe;
    probe.connectToServer(PushClient::socketPath());
    return probe.waitForConnected(100);
}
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
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        DataFolder::setRoot(data.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The client's debug log tells when it took a hand-over or a payload.
        environment.insert("QT_LOGGING_RULES", "newsclient*.debug=true");

        QProcess first;
        first.setProcessEnvironment(environment);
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
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAll().constData());
        QByteArray firstOutput;
        QTRY_VERIFY_WITH_TIMEOUT((firstOutput += first.readAll()).contains("a second start handed over"),
                                 20000);
        QCOMPARE(first.state(), QProcess::Running);

        // Payloads still reach the running client.
        QTemporaryDir files;
        QFile payload(files.filePath("payload.json"));
        QVERIFY(payload.open(QIODevice::WriteOnly));
        payload.write(R"({"NotificationType":"orderMessage"})");
        payload.close();
        QProcess sender;
        sender.setProcessEnvironment(environment);
        sender.start(QStringLiteral(NEWSCLIENT_EXECUTABLE),
                     {"--data-dir", data.path(), "--push", payload.fileName()});
        QVERIFY(sender.waitForFinished(30000));
        QVERIFY2(sender.exitCode() == 0, sender.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT((firstOutput += first.readAll()).contains("payload received (orderMessage)"),
                                 20000);

        // Once the first client has ended, a new start is the data folder's client.
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        QProcess third;
        third.setProcessEnvironment(environment);
        third.start(QStringLiteral(NEWSCLIENT_EXECUTABLE), {"--data-dir", data.path()});
        QVERIFY(third.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(), 60000);
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        DataFolder::setRoot(QString());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
