/*
 * Checks the digest, text and cipher helpers against known answers from standard tools, and pins
 * how they fail. AES results are compared as hex, checked against the padding size rule and
 * round-tripped through decryption. Refusals and bad input come back as an empty optional for AES
 * or an empty string for DES3, with one log line that never shows the key. The first test must run
 * before any encryption in this process, because it checks that the crypto library is not mapped
 * yet; QTest runs slots in declaration order, so moving it would break it.
 */
#include "Common/DES3Util.h"
#include "Common/NSData+AES256.h"
#include "Common/NSData+MD5.h"
#include "Common/NSString+MD5.h"
#include "Common/NSString+QLMAES.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Settings.h"
#include "LogCapture.h"

#include <QFile>
#include <QTest>

namespace {
// 32 ASCII bytes, the longest key the AES helpers accept.
const QString key32 = QStringLiteral("0123456789abcdef0123456789abcdef");

// Whether a library of that name is mapped into this process.
bool mapped(const char *name)
{
    // /proc/self/maps lists each file mapped into the process, so a substring match on the library
    // name shows whether the plugin was loaded; this works only on Linux.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
} // namespace

class TestDigestCipher : public QObject
{
    Q_OBJECT
private slots:
    // The ciphers come with the crypto plugin, loaded at the first encryption, not with a start.
    void cipherPluginLoadsAtFirstUse()
    {
        // Any earlier encryption in this process would already have loaded the plugin, so this
        // check must come first.
        QVERIFY(!mapped("libnewsclient_crypto"));
        QVERIFY(Cipher::AES256EncryptWithKey("plain", key32).has_value());
        QVERIFY(mapped("libnewsclient_crypto"));
    }

    void md5_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // The digest is upper-case hex, and the text and byte-array overloads must agree, with the
        // text hashed as its UTF-8 bytes.
        QTest::newRow("abc, upper-case digits") << "abc"
                                                << "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("empty") << ""
                               << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("Chinese, UTF-8 bytes") << "中文"
                                              << "A7BAC2239FCDCB3A067903D8077C4A07";
    }
    void md5()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(Digest::md5(text), digest);
        QCOMPARE(Digest::md5(text.toUtf8()), digest);
    }

    void chineseTextLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        // The rows fit counting the non-zero bytes of the UTF-16 units and halving, rounding up:
        // ab has 2 bytes giving 1, a has 1 giving 1, abc has 3 giving 2, 中文 has 4 giving 2 and a中
        // has 3 giving 2.
        QTest::newRow("two ASCII letters") << "ab" << 1;
        QTest::newRow("one ASCII letter") << "a" << 1;
        QTest::newRow("three ASCII letters") << "abc" << 2;
        QTest::newRow("two Chinese characters") << "中文" << 2;
        QTest::newRow("ASCII then Chinese") << "a中" << 2;
        QTest::newRow("empty") << "" << 0;
        // U+4E00 has a zero low byte: one non-zero byte, counted as one half.
        QTest::newRow("zero byte in a unit") << "一" << 1;
    }
    void chineseTextLength()
    {
        QFETCH(QString, text);
        QTEST(Text::chineseTextLength(text), "length");
    }

    void urlEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Each reserved character is expected as % plus its code in two upper-case hex digits, and
        // the row is named after the character itself.
        const QString reserved = QStringLiteral("!*'();:@&=+$,/?%#[]");
        for (QChar c : reserved) {
            const QString hex = QString::asprintf("%%%02X", c.unicode());
            QTest::newRow(qPrintable(QString(c))) << QString(c) << hex;
        }
        // A space becomes %20, not +, and non-ASCII text is encoded byte by byte from UTF-8; only
        // letters, digits and -._~ pass through unchanged.
        QTest::newRow("space") << "a b"
                               << "a%20b";
        QTest::newRow("Chinese as UTF-8") << "中"
                                          << "%E4%B8%AD";
        QTest::newRow("unreserved stay") << "aZ0-._~"
                                         << "aZ0-._~";
        QTest::newRow("query") << "a=1&b=x y"
                               << "a%3D1%26b%3Dx%20y";
    }
    void urlEncoding()
    {
        QFETCH(QString, text);
        QTEST(Text::urlEncoding(text), "encoded");
    }

    // Known answers from: printf '<plain>' | openssl enc -aes-256-cbc -K <key, zero-padded to 32
    // bytes, as hex> -iv 00000000000000000000000000000000 | xxd -p
    void aesKnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("cipherHex");
        // Exactly one block of plain text still gets a second, full block of padding, which is why
        // the output is 32 bytes.
        QTest::newRow("16 bytes, 32-byte key") << QByteArray("0123456789ABCDEF") << key32
                                               << QByteArray("675097f4993a8867f5a9141c0da16add"
                                                             "afac00de7d3c47fe7ea346a66e940f00");
        // A key shorter than 32 bytes is padded with zero bytes, as in the openssl command above;
        // the text is 12 UTF-8 bytes, so it fits in one block.
        QTest::newRow("short key, zero-padded") << QStringLiteral("积分兑换").toUtf8() << "secret"
                                                << QByteArray("59d5e37aeb37607e6390c8f22b3e7fc5");
        QTest::newRow("empty data") << QByteArray() << "secret"
                                    << QByteArray("7ee6a37b9deedbdc15dbd8d2b3c8e239");
    }
    void aesKnownAnswers()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QString, key);
        QFETCH(QByteArray, cipherHex);
        const std::optional<QByteArray> encrypted = Cipher::AES256EncryptWithKey(plain, key);
        QVERIFY(encrypted);
        QCOMPARE(encrypted->toHex(), cipherHex);
        // Padding always adds 1 to 16 bytes: 16 plain bytes give 32, 12 give 16 and none give 16.
        QCOMPARE(encrypted->size(), (plain.size() / 16 + 1) * 16);

        const std::optional<QByteArray> decrypted = Cipher::AES256DecryptWithKey(*encrypted, key);
        QVERIFY(decrypted);
        QCOMPARE(*decrypted, plain);
    }

    void aesKeyLongerThan32BytesIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        // One byte past the 32-byte limit.
        QTest::newRow("33 ASCII bytes") << key32 + QLatin1Char('x');
        // 11 characters, but 33 bytes of UTF-8.
        QTest::newRow("33 bytes in 11 characters") << QStringLiteral("密钥密钥密钥密钥密钥密");
    }
    void aesKeyLongerThan32BytesIsRefused()
    {
        QFETCH(QString, key);
        LogCapture log;
        const QByteArray plain("0123456789ABCDEF");
        // Encryption and decryption both refuse the long key, and each refusal logs one line.
        QVERIFY(!Cipher::AES256EncryptWithKey(plain, key));
        const std::optional<QByteArray> valid = Cipher::AES256EncryptWithKey(plain, key32);
        QVERIFY(valid);
        QVERIFY(!Cipher::AES256DecryptWithKey(*valid, key));
        // The log says the key was refused but holds neither the key nor its first 8 characters.
        QCOMPARE(log.lines.size(), 2);
        QVERIFY(log.all().contains(QLatin1String("refused")));
        QVERIFY(!log.all().contains(key));
        QVERIFY(!log.all().contains(key.left(8)));
    }

    void aesDecryptFailures_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Empty input, or input that is not a multiple of 16 bytes, cannot be CBC cipher text and
        // is rejected.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a whole block") << QByteArray(15, 'x');
        // A whole block is rejected when its padding does not check out after decryption.
        QTest::newRow("bad padding") << QByteArray::fromHex("00000000000000000000000000000000");
    }
    void aesDecryptFailures()
    {
        QFETCH(QByteArray, data);
        QCOMPARE(Cipher::AES256DecryptWithKey(data, key32), std::nullopt);
    }

    void aesDecryptsEmptyPlainText()
    {
        // Unlike the empty cipher text rejected above, an encrypted empty input is one padding
        // block, and it must decrypt to an empty array rather than a failure.
        const std::optional<QByteArray> encrypted = Cipher::AES256EncryptWithKey(QByteArray(), key32);
        QVERIFY(encrypted);
        const std::optional<QByteArray> decrypted = Cipher::AES256DecryptWithKey(*encrypted, key32);
        QVERIFY(decrypted);
        QVERIFY(decrypted->isEmpty());
    }

    void sha256()
    {
        // printf '中文' | sha256sum
        const QByteArray digest = Digest::sha256(QStringLiteral("中文"));
        // The raw 32-byte digest, not hex text, with the string hashed as UTF-8.
        QCOMPARE(digest.size(), 32);
        QCOMPARE(digest.toHex(),
                 QByteArray("72726d8818f693066ceb69afa364218b692e62ea92b385782363780f47529c21"));
    }

    // Known answers from: printf '<plain>' | openssl enc -des-ede3-cbc
    //   -K <the 8 setting bytes three times, as hex> -iv <the 8 setting bytes, as hex> | base64
    void des3KnownAnswers_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        // The output is base64; 5 bytes pad to one 8-byte block, 8 bytes to two, the 12 UTF-8
        // bytes to two and empty input to one.
        QTest::newRow("5 bytes") << "hello"
                                 << "5KIchfVpqMA=";
        QTest::newRow("one block, a full block of padding") << "12345678"
                                                            << "Qrs4zvwWxxGa1XX4/et+Iw==";
        QTest::newRow("Chinese, 12 UTF-8 bytes") << "中文测试"
                                                 << "SD7CgVk72y08u5aq/WMnFg==";
        QTest::newRow("empty") << ""
                               << "MDVOv28VzNU=";
    }
    void des3KnownAnswers()
    {
        QFETCH(QString, plain);
        // 'abcd1234' is 8 ASCII bytes, the only length accepted.
        QTEST(DES3Util::encrypt(plain, QStringLiteral("abcd1234")), "cipher");
    }

    void des3RefusesKeysOtherThan8Bytes_data()
    {
        QTest::addColumn<QString>("setting");
        // The length is counted in UTF-8 bytes, so the three-character setting below is 9 bytes
        // and is refused.
        QTest::newRow("empty") << "";
        QTest::newRow("too short") << "abc1234";
        QTest::newRow("too long") << "abcd12345";
        QTest::newRow("3 characters, 9 bytes") << "密钥码";
    }
    void des3RefusesKeysOtherThan8Bytes()
    {
        QFETCH(QString, setting);
        LogCapture log;
        // A refused setting yields an empty string and exactly one log line, which must not echo
        // the setting.
        QVERIFY(DES3Util::encrypt(QStringLiteral("hello"), setting).isEmpty());
        QCOMPARE(log.lines.size(), 1);
        if (!setting.isEmpty())
            QVERIFY(!log.all().contains(setting));
    }

    void des3UsesTheBuildSetting()
    {
        LogCapture log;
        // The one-argument form must match passing Settings::des3Key() explicitly, whatever key
        // the build sets.
        const QString viaSetting = DES3Util::encrypt(QStringLiteral("hello"));
        QCOMPARE(viaSetting, DES3Util::encrypt(QStringLiteral("hello"), Settings::des3Key()));
        if (Settings::des3Key().isEmpty()) // the default build: no key, no cipher text
            QVERIFY(viaSetting.isEmpty());
    }
};

QTEST_MAIN(TestDigestCipher)
#include "tst_digest_cipher.moc"
