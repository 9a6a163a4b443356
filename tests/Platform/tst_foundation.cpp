#include "Foundation/AttachedObject.h"
#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/PropertyList.h"
#include "Foundation/UserDefaults.h"
#include "TestDataFolder.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <memory>

class TestFoundation : public QObject
{
    Q_OBJECT
private slots:
    void lenientReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("int") << QByteArray("[12]") << "12" << qint64(12) << true;
        QTest::newRow("real") << QByteArray("[1.5]") << "1.5" << qint64(1) << true;
        QTest::newRow("string int") << QByteArray("[\"12\"]") << "12" << qint64(12) << true;
        QTest::newRow("leading") << QByteArray("[\" 7abc\"]") << " 7abc" << qint64(7) << true;
        QTest::newRow("word") << QByteArray("[\"abc\"]") << "abc" << qint64(0) << false;
        QTest::newRow("null") << QByteArray("[null]") << "" << qint64(0) << false;
        QTest::newRow("bool") << QByteArray("[true]") << "1" << qint64(1) << true;
        QTest::newRow("object") << QByteArray("[{}]") << "" << qint64(0) << false;
        QTest::newRow("huge") << QByteArray("[1e300]") << "1e+300" << qint64(9223372036854775807LL) << true;
        // "%@" of a fraction is its shortest decimal text, as a user reads it.
        QTest::newRow("tenth") << QByteArray("[0.1]") << "0.1" << qint64(0) << true;
        QTest::newRow("price") << QByteArray("[4.3]") << "4.3" << qint64(4) << true;
        QTest::newRow("negative") << QByteArray("[-2.75]") << "-2.75" << qint64(-2) << true;
        QTest::newRow("huge text") << QByteArray("[\"123456789012345678901234567890\"]")
                                   << "123456789012345678901234567890" << qint64(9223372036854775807LL)
                                   << true;
        QTest::newRow("yes") << QByteArray("[\"YES\"]") << "YES" << qint64(0) << true;
    }
    void lenientReads()
    {
        QFETCH(QByteArray, json);
        const QJsonValue v = Json::parse(json).toArray().at(0);
        QTEST(Json::string(v), "text");
        QTEST(Json::integer(v), "integer");
        QTEST(Json::boolean(v), "boolean");
    }

    void numberReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("plain") << "2.5" << 2.5;
        QTest::newRow("blanks") << "  -1.25e2xyz" << -125.0;
        QTest::newRow("dangling exponent") << "3e" << 3.0;
        QTest::newRow("leading point") << ".5kg" << 0.5;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("sign only") << "-x" << 0.0;
        QTest::newRow("overflow") << "1e999" << qInf();
        QTest::newRow("empty") << "" << 0.0;
        // A long text from a service reads as fast as a short one.
        QTest::newRow("long word") << QString(2'000'000, QLatin1Char('x')) << 0.0;
        QTest::newRow("long number") << (QStringLiteral("7.") + QString(2'000'000, QLatin1Char('5')) + "x")
                                     << 7.5555555555555555;
    }
    void numberReads()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(Json::number(QJsonValue(text)), number);
    }

    void missingKeyReadsAsZero()
    {
        const QJsonObject o;
        QCOMPARE(Json::integer(o.value("x")), 0);
        QCOMPARE(Json::string(o.value("x")), QString());
        QVERIFY(Json::array(o.value("x")).isEmpty());
        QVERIFY(Json::parse("{broken").isUndefined());
    }

    void propertyListRoundTrip()
    {
        TestDataFolder folder;
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        const QVariantMap map{{"s", "中文"},
                              {"i", qlonglong(-42)},
                              {"d", 2.5},
                              {"b", true},
                              {"date", date},
                              {"data", QByteArray("\x00\x01\xff", 3)},
                              {"list", QVariantList{1, "x"}},
                              {"map", QVariantMap{{"k", "v"}}}};
        const QString path = folder.path() + "/t.plist";
        QVERIFY(PropertyList::writeFile(path, map));
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        const QVariantMap back = PropertyList::readFile(path).toMap();
        QCOMPARE(back.value("s").toString(), QString("中文"));
        QCOMPARE(back.value("i").toLongLong(), -42);
        QCOMPARE(back.value("d").toDouble(), 2.5);
        QCOMPARE(back.value("b").toBool(), true);
        QCOMPARE(back.value("date").toDateTime().toMSecsSinceEpoch(), date.toMSecsSinceEpoch());
        QCOMPARE(back.value("data").toByteArray(), QByteArray("\x00\x01\xff", 3));
        QCOMPARE(back.value("list").toList().size(), 2);
        QCOMPARE(back.value("map").toMap().value("k").toString(), QString("v"));
    }

    void userDefaultsPersistOnlyAfterSynchronize()
    {
        TestDataFolder folder;
        UserDefaults::standard().setValue("k", "v");
        UserDefaults::resetStandard();
        QVERIFY(!UserDefaults::standard().contains("k"));
        UserDefaults::standard().setValue("k", "v");
        UserDefaults::standard().setValue("n", 5);
        QVERIFY(UserDefaults::standard().synchronize());
        UserDefaults::resetStandard();
        QCOMPARE(UserDefaults::standard().stringForKey("k"), QString("v"));
        QCOMPARE(UserDefaults::standard().integerForKey("n"), 5);
        QVERIFY(UserDefaults::standard().dictionaryForKey("k").isEmpty());
    }

    void unreadableDefaultsAreKeptAside()
    {
        TestDataFolder folder;
        const QString path = DataFolder::preferencesFile();
        QVERIFY(DataFolder::writeFileAtomically(path, "not a plist"));
        QVERIFY(!UserDefaults::standard().contains("k"));
        UserDefaults::standard().setValue("k", "v");
        QVERIFY(UserDefaults::standard().synchronize());
        QFile aside(path + ".unreadable");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("not a plist"));
    }

    void debugBox()
    {
        QString written;
        DebugLog::setSink([&](const QString &t) { written = t; });
        DEBUG_LOG_BOX("未绑定方法");
        DebugLog::setSink({});
        QVERIFY(written.contains("文件:    tst_foundation.cpp"));
        QVERIFY(written.contains("信息:    未绑定方法"));
        QVERIFY(written.startsWith("\n┏"));
    }

    // Messages go out as info messages of their area's category, which logging rules can silence.
    void debugLogGoesThroughItsCategory()
    {
        static QList<QPair<QString, QString>> received; // category, text
        received.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (type == QtInfoMsg)
                    received.append({QString::fromLatin1(context.category), text});
            });
        DebugLog::line(lcServices(), QStringLiteral("push: receipt (news)"));
        DEBUG_LOG_BOX(lcUI(), QStringLiteral("未绑定方法"));
        QLoggingCategory::setFilterRules(QStringLiteral("newsclient.services.info=false"));
        DebugLog::line(lcServices(), QStringLiteral("silenced"));
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0],
                 qMakePair(QStringLiteral("newsclient.services"), QStringLiteral("push: receipt (news)")));
        QCOMPARE(received[1].first, QStringLiteral("newsclient.ui"));
        QVERIFY(received[1].second.contains("信息:    未绑定方法"));
    }

    // State attached to an object is found through it, held weakly and replaced by a new attachment.
    void attachedObjects()
    {
        QObject target;
        auto first = std::make_unique<QObject>();
        QVERIFY(!AttachedObject<QObject>::of(&target));
        AttachedObject<QObject>::attach(&target, first.get());
        QCOMPARE(AttachedObject<QObject>::of(&target), first.get());
        QObject second;
        AttachedObject<QObject>::attach(&target, &second);
        QCOMPARE(AttachedObject<QObject>::of(&target), &second);
        AttachedObject<QObject>::attach(&target, first.get());
        first.reset();
        QVERIFY(!AttachedObject<QObject>::of(&target)); // gone with the object
        QVERIFY(!AttachedObject<QObject>::of(nullptr));
    }
};

QTEST_MAIN(TestFoundation)
#include "tst_foundation.moc"
