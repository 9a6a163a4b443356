// The credential store for real: QtKeychain on the session's Secret Service (the test runner starts
// a private D-Bus session with an unlocked keyring).
#include "Services/SecretServiceKeychain.h"

#include <QTest>
#include <QUuid>

#include <optional>

namespace {
struct Answered
{
    Keychain::Result result = Keychain::Result::Unavailable;
    QString secret;
    bool operator==(const Answered &) const = default;
};

// Starts a request and waits for its answer, which never comes inside the call: nullopt when it did,
// or when none came.
template <typename Start> std::optional<Answered> answerOf(Start start)
{
    std::optional<Answered> answered;
    start([&answered](Keychain::Result result, const QString &secret) {
        answered = Answered{result, secret};
    });
    if (answered)
        return std::nullopt; // answered inside the call
    if (!QTest::qWaitFor([&answered] { return answered.has_value(); }, 10000))
        return std::nullopt;
    return answered;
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
        const auto read = [&keychain, &key] {
            return answerOf([&](Keychain::ReadAnswer answer) { keychain.startRead(key, answer); });
        };
        const auto write = [&keychain, &key](const QString &text) {
            return answerOf([&](Keychain::ReadAnswer answer) {
                keychain.startWrite(key, text, [answer](Keychain::Result result) { answer(result, {}); });
            });
        };
        const auto remove = [&keychain, &key] {
            return answerOf([&](Keychain::ReadAnswer answer) {
                keychain.startDelete(key, [answer](Keychain::Result result) { answer(result, {}); });
            });
        };
        const Answered ok{Keychain::Result::Ok, {}};
        const Answered notFound{Keychain::Result::NotFound, {}};
        QVERIFY(read() == notFound);
        QVERIFY(write("t0ken-密") == ok);
        QVERIFY(read() == (Answered{Keychain::Result::Ok, "t0ken-密"}));
        QVERIFY(write("second") == ok);
        QVERIFY(read() == (Answered{Keychain::Result::Ok, "second"}));

        QVERIFY(remove() == ok);
        QVERIFY(read() == notFound);
        QVERIFY(remove() == ok); // nothing left: still fine
    }
};

QTEST_MAIN(TestKeychain)
#include "tst_keychain.moc"
