// The credential store for real: QtKeychain on the session's Secret Service (the test runner starts
// a private D-Bus session with an unlocked keyring).
#include "Services/SecretServiceKeychain.h"

#include <QTest>
#include <QUuid>

#include <optional>

namespace {
// Starts a write or delete and waits for its answer, which never comes inside the call.
template <typename Start> std::optional<Keychain::Result> answerOf(Start start)
{
    std::optional<Keychain::Result> result;
    start([&result](Keychain::Result answer) { result = answer; });
    if (result)
        return std::nullopt; // answered inside the call
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        return std::nullopt;
    return result;
}
} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT
private slots:
    void storesReadsAndDeletesAToken()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus: run through scripts/test, which starts one with a keyring");
        // A service name of its own, so that runs never meet each other's entries.
        SecretServiceKeychain keychain("newsclient-test-" +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QString key = "session-token";
        QString secret = "unchanged";
        QCOMPARE(keychain.readPassword(key, secret), Keychain::Result::NotFound);
        QCOMPARE(secret, QString("unchanged"));

        const auto write = [&keychain, &key](const QString &text) {
            return answerOf([&](Keychain::Answer answer) { keychain.startWrite(key, text, answer); });
        };
        const auto remove = [&keychain, &key] {
            return answerOf([&](Keychain::Answer answer) { keychain.startDelete(key, answer); });
        };
        QVERIFY(write("t0ken-密") == Keychain::Result::Ok);
        QCOMPARE(keychain.readPassword(key, secret), Keychain::Result::Ok);
        QCOMPARE(secret, QString("t0ken-密"));
        QVERIFY(write("second") == Keychain::Result::Ok);
        QCOMPARE(keychain.readPassword(key, secret), Keychain::Result::Ok);
        QCOMPARE(secret, QString("second"));

        QVERIFY(remove() == Keychain::Result::Ok);
        QCOMPARE(keychain.readPassword(key, secret), Keychain::Result::NotFound);
        QVERIFY(remove() == Keychain::Result::Ok); // nothing left: still fine
    }
};

QTEST_MAIN(TestKeychain)
#include "tst_keychain.moc"
