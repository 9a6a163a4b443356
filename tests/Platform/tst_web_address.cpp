// The one test for outside addresses that may be requested or shown.
#include "Network/WebAddress.h"

#include <QTest>

// Table-driven check of WebAddress::isWebAddress. The rows accept http and https with a host, in
// any case of scheme. They reject other schemes, a missing host or scheme, an unescaped space and
// the empty string.
class TestWebAddress : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << "http://127.0.0.1:8080/app/?class=list" << true;
        QTest::newRow("https") << "https://example.com/a" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/" << true;
        // Percent-escaped bytes are accepted; only a raw space is refused, as the unescaped-space
        // row shows.
        QTest::newRow("escaped text") << "http://example.com/?key=%E8%8B%B1%20x" << true;
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("no scheme") << "example.com/a" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.com/a" << false;
        QTest::newRow("picture link") << "show-img://example.com/a.jpg" << false;
        QTest::newRow("unescaped space") << "http://example.com/a b" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, web);
        QCOMPARE(WebAddress::isWebAddress(text), web);
    }
};

// No widgets are needed, so the GUI-less main suffices.
QTEST_GUILESS_MAIN(TestWebAddress)
#include "tst_web_address.moc"
