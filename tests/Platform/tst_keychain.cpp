// The credential store for real: QtKeychain on the session's Secret Service (the test runner starts
// a private D-Bus session with an unlocked keyring).
#include "Services/SecretServiceKeychain.h"

#include <QTest>
#include <QUuid>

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

        QCOMPARE(keychain.writePassword(key, "t0ken-密"), Keychain::Result::Ok);
        QCOMPARE(keychain.readPassword(key, secret), Keychain::Result::Ok);
        QCOMPARE(secret, QString("t0ken-密"));
        QCOMPARE(keychain.writePassword(key, "second"), Keychain::Result::Ok);
        QCOMPARE(keychain.readPassword(key, secret), Keychain::Result::Ok);
        QCOMPARE(secret, QString("second"));

        QCOMPARE(keychain.deletePassword(key), Keychain::Result::Ok);
        QCOMPARE(keychain.readPassword(key, secret), Keychain::Result::NotFound);
        QCOMPARE(keychain.deletePassword(key), Keychain::Result::Ok); // nothing left: still fine
    }
};

QTEST_MAIN(TestKeychain)
#include "tst_keychain.moc"
