#include "Foundation/AttachedObject.h"
#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/InstanceLock.h"
#include "Foundation/Json.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "FullFileSystem.h"
#include "LogCapture.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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
        const QStringList copies = DataFolder::asideCopies(path, "unreadable");
        QCOMPARE(copies.size(), 1);
        QFile aside(copies.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("not a plist"));
    }

    // A full disk: the write fails, the old file stays whole and no temporary file is left behind.
    void failedWriteKeepsTheOldFile()
    {
        FullFileSystem disk;
        TestDataFolder folder;
        const QString dir = disk.mounted() ? disk.path() : folder.path();
        const QString path = dir + "/defaults.plist";
        const QByteArray old = PropertyList::toXml(QVariantMap{{"device_token", "abc"}});
        QVERIFY(DataFolder::writeFileAtomically(path, old));
        const QByteArray larger = PropertyList::toXml(QVariantMap{{"big", QString(100'000, QChar(0x4e2d))}});
        if (disk.mounted())
            disk.fill();
        else
            DataFolder::failWritesForTesting(ENOSPC, 4096);
        QVERIFY(!DataFolder::writeFileAtomically(path, larger));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, disk.mounted() ? QStringList({"defaults.plist", "filler"})
                                      : QStringList({"defaults.plist"}));

        // The user defaults report the failure and keep what they hold for the next try.
        if (!disk.mounted()) {
            UserDefaults::standard().setValue("k", "v");
            DataFolder::failWritesForTesting(ENOSPC);
            QVERIFY(UserDefaults::standard().synchronize());
            QVERIFY(!UserDefaults::standard().flush());
            QVERIFY(UserDefaults::standard().synchronize());
            QVERIFY(UserDefaults::standard().flush());
            UserDefaults::resetStandard();
            QCOMPARE(UserDefaults::standard().stringForKey("k"), QString("v"));
        } else {
            disk.release();
            QVERIFY(DataFolder::writeFileAtomically(path, larger));
        }
    }

    void nestingDepthIsBounded_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("readable");
        QTest::newRow("10") << 10 << true;
        QTest::newRow("at the bound") << PropertyList::kMaxDepth << true;
        QTest::newRow("past the bound") << PropertyList::kMaxDepth + 1 << false;
        QTest::newRow("200,000") << 200'000 << false;
    }
    void nestingDepthIsBounded()
    {
        QFETCH(int, depth);
        QFETCH(bool, readable);
        TestDataFolder folder;
        // A dictionary holding arrays nested depth - 1 levels.
        QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>k</key>";
        for (int i = 1; i < depth; ++i)
            xml += "<array>";
        xml += "<string>x</string>";
        for (int i = 1; i < depth; ++i)
            xml += "</array>";
        xml += "</dict>\n</plist>\n";
        const QString path = DataFolder::preferencesFile();
        QVERIFY(DataFolder::writeFileAtomically(path, xml));
        QCOMPARE(PropertyList::readFile(path).isValid(), readable);
        // The defaults start empty and move the unreadable file aside.
        QCOMPARE(UserDefaults::standard().contains("k"), readable);
        QCOMPARE(DataFolder::asideCopies(path, "unreadable").size(), readable ? 0 : 1);
    }

    // The defaults never write a file the next start would set aside: a change that would make it
    // larger or deeper than the reader takes is refused (the values and the file stay as they were, and
    // later changes still go through), and characters XML has no form for are written as U+FFFD.
    void defaultsWriteOnlyWhatReadsBack_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack"); // invalid: the change is refused
        const auto nested = [](int depth) {
            QVariant value = QStringLiteral("x");
            for (int i = 0; i < depth; ++i)
                value = QVariantList{value};
            return value;
        };
        const QChar replacement(QChar::ReplacementCharacter);
        QTest::newRow("U+FFFF") << QVariant(QString("a") + QChar(0xffff) + "b")
                                << QVariant(QString("a") + replacement + "b");
        QTest::newRow("U+FFFE") << QVariant(QString("a") + QChar(0xfffe) + "b")
                                << QVariant(QString("a") + replacement + "b");
        QTest::newRow("lone surrogate")
            << QVariant(QString("a") + QChar(0xd800) + "b") << QVariant(QString("a") + replacement + "b");
        QTest::newRow("outside the basic plane")
            << QVariant(QString::fromUcs4(U"\U0001F600")) << QVariant(QString::fromUcs4(U"\U0001F600"));
        // The defaults' dictionary is the first level.
        QTest::newRow("nested to the bound")
            << nested(PropertyList::kMaxDepth - 1) << nested(PropertyList::kMaxDepth - 1);
        QTest::newRow("nested past the bound") << nested(PropertyList::kMaxDepth) << QVariant();
        // 49 MiB of bytes are 65 MiB of base64 text.
        QTest::newRow("larger than is read") << QVariant(QByteArray(49 << 20, 'x')) << QVariant();
    }
    void defaultsWriteOnlyWhatReadsBack()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, readBack);
        TestDataFolder folder;
        UserDefaults &defaults = UserDefaults::standard();
        QVERIFY(defaults.setValue("kept", "before"));
        QVERIFY(defaults.synchronize());
        QVERIFY(defaults.flush());
        QCOMPARE(defaults.setValue("v", value), readBack.isValid());
        QCOMPARE(defaults.contains("v"), readBack.isValid());
        QVERIFY(defaults.setValue("after", 1));
        QVERIFY(defaults.synchronize());
        QVERIFY(defaults.flush());

        // The next start reads every value back; nothing is set aside.
        UserDefaults::resetStandard();
        const QString path = DataFolder::preferencesFile();
        QCOMPARE(UserDefaults::standard().stringForKey("kept"), QString("before"));
        QCOMPARE(UserDefaults::standard().integerForKey("after"), 1);
        QCOMPARE(UserDefaults::standard().value("v"), readBack);
        QVERIFY(DataFolder::asideCopies(path, "unreadable").isEmpty());
        // Nor does a file written directly come out unreadable: it is not written.
        const QByteArray before = PropertyList::toXml(QVariantMap{{"kept", "before"}});
        QVERIFY(DataFolder::writeFileAtomically(path, before));
        QCOMPARE(PropertyList::writeFile(path, QVariantMap{{"v", value}}), readBack.isValid());
        QCOMPARE(PropertyList::readFile(path).toMap().value("v"), readBack);
        if (!readBack.isValid())
            QCOMPARE(PropertyList::readFile(path).toMap(), QVariantMap({{"kept", "before"}}));
    }

    // Values outside the 32-bit date range and the signed 64-bit integers come back as written, so
    // that a file read and written again is the same file.
    void datesAndIntegersKeepTheirValues_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("date 1900") << QByteArray("<date>1900-01-01T00:00:00Z</date>")
                                   << QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc()));
        QTest::newRow("date 1931") << QByteArray("<date>1931-12-13T20:45:52Z</date>")
                                   << QVariant(QDateTime(QDate(1931, 12, 13), QTime(20, 45, 52),
                                                         QTimeZone::utc()));
        QTest::newRow("date 2070") << QByteArray("<date>2070-01-01T00:00:00Z</date>")
                                   << QVariant(QDateTime(QDate(2070, 1, 1), QTime(0, 0), QTimeZone::utc()));
        QTest::newRow("date 9999") << QByteArray("<date>9999-12-31T23:59:59Z</date>")
                                   << QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59),
                                                         QTimeZone::utc()));
        QTest::newRow("int64 max") << QByteArray("<integer>9223372036854775807</integer>")
                                   << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("int64 min") << QByteArray("<integer>-9223372036854775808</integer>")
                                   << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("2^63 + 5") << QByteArray("<integer>9223372036854775813</integer>")
                                  << QVariant(qulonglong(9223372036854775813ULL));
        QTest::newRow("uint64 max") << QByteArray("<integer>18446744073709551615</integer>")
                                    << QVariant(std::numeric_limits<qulonglong>::max());
    }
    void datesAndIntegersKeepTheirValues()
    {
        QFETCH(QByteArray, element);
        QFETCH(QVariant, value);
        const QByteArray xml = PropertyList::toXml(QVariantMap{{"v", value}});
        QVERIFY2(xml.contains("\t" + element + "\n"), xml.constData());
        const QVariant back = PropertyList::fromData(xml).toMap().value("v");
        if (value.typeId() == QMetaType::QDateTime)
            QCOMPARE(back.toDateTime().toUTC(), value.toDateTime());
        else
            QCOMPARE(back, value);
        QCOMPARE(PropertyList::toXml(QVariantMap{{"v", back}}), xml);
    }

    // A FIFO, a device or a link in the place of a file the client reads or writes is never opened
    // through: nothing blocks, nothing is written into the link's target.
    void onlyRegularFilesAreOpened()
    {
        TestDataFolder folder;
        const QString path = DataFolder::preferencesFile();
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        QByteArray data;
        QCOMPARE(DataFolder::readRegularFile(path, 1024, data), DataFolder::ReadStatus::NotRegular);
        QVERIFY(!DataFolder::appendToRegularFile(path, "x"));
        // The defaults start empty; the FIFO is moved aside and a file takes its place.
        QVERIFY(!UserDefaults::standard().contains("k"));
        UserDefaults::standard().setValue("k", "v");
        QVERIFY(UserDefaults::standard().synchronize());
        QVERIFY(UserDefaults::standard().flush());
        QVERIFY(DataFolder::isRegularFile(path));
        QCOMPARE(DataFolder::asideCopies(path, "unreadable").size(), 1);

        // A link: reads and appends refuse it, an atomic write replaces the link, not its target.
        const QString target = folder.path() + "/target";
        QVERIFY(DataFolder::writeFileAtomically(target, "target"));
        const QString link = folder.path() + "/link";
        QVERIFY(QFile::link(target, link));
        QCOMPARE(DataFolder::readRegularFile(link, 1024, data), DataFolder::ReadStatus::NotRegular);
        QVERIFY(!DataFolder::appendToRegularFile(link, "appended"));
        QVERIFY(DataFolder::writeFileAtomically(link, "new"));
        QVERIFY(DataFolder::isRegularFile(link));
        QCOMPARE(DataFolder::readRegularFile(target, 1024, data), DataFolder::ReadStatus::Read);
        QCOMPARE(data, QByteArray("target"));
        QCOMPARE(DataFolder::readRegularFile("/dev/zero", 1024, data), DataFolder::ReadStatus::NotRegular);
    }

    // Another user's file is not opened either, not even for reading.
    void anotherUsersFileIsNotOpened()
    {
        TestDataFolder folder;
        const QString path = DataFolder::filePath(DataFolder::ClientFile::DeviceIdentifiers);
        QVERIFY(DataFolder::writeFileAtomically(path, "{}"));
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        QByteArray data;
        QCOMPARE(DataFolder::readRegularFile(path, 1024, data), DataFolder::ReadStatus::NotRegular);
        QCOMPARE(DataFolder::openRegularFile(path, O_RDWR), -1);
    }

    // The lock is the kernel's: whatever the file holds, or whatever stands in its place, the first
    // lock is taken and a second one (another open file) is refused while the first is held.
    void lockDependsOnItsHolderOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << "empty";
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("another process id") << "pid";
        QTest::newRow("binary") << "binary";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link") << "link";
    }
    void lockDependsOnItsHolderOnly()
    {
        QFETCH(QString, kind);
        TestDataFolder folder;
        const QString path = InstanceLock::lockFilePath();
        const QByteArray name = QFile::encodeName(path);
        const QString target = folder.path() + "/target";
        if (kind == "empty" || kind == "unreadable")
            QVERIFY(DataFolder::writeFileAtomically(path, ""));
        if (kind == "unreadable")
            QVERIFY(::chmod(name.constData(), 0) == 0);
        if (kind == "pid")
            QVERIFY(DataFolder::writeFileAtomically(path, "1\nlocalhost\n"));
        if (kind == "binary")
            QVERIFY(DataFolder::writeFileAtomically(path, QByteArray(5000, '\xff')));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path + "/inside"));
        if (kind == "fifo")
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        if (kind == "link") {
            QVERIFY(DataFolder::writeFileAtomically(target, "target"));
            QVERIFY(QFile::link(target, path));
        }

        auto first = std::make_unique<InstanceLock>();
        QCOMPARE(first->acquire(), InstanceLock::Result::Acquired);
        QVERIFY(DataFolder::isRegularFile(path));
        QByteArray content;
        QCOMPARE(DataFolder::readRegularFile(path, 64, content), DataFolder::ReadStatus::Read);
        QCOMPARE(content, QByteArray::number(qint64(::getpid())) + '\n');
        if (kind == "link") {
            QCOMPARE(DataFolder::readRegularFile(target, 64, content), DataFolder::ReadStatus::Read);
            QCOMPARE(content, QByteArray("target"));
        }
        InstanceLock second;
        QCOMPARE(second.acquire(), InstanceLock::Result::HeldByAnother);
        first.reset();
        InstanceLock third;
        QCOMPARE(third.acquire(), InstanceLock::Result::Acquired);
    }

    // The data folder is this user's alone: made 0700, and refused when another user owns it or
    // can write it. A folder that was there keeps its mode, also one others may read.
    void dataFolderBelongsToItsUser_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("new") << -1 << false << "" << 0700;
        QTest::newRow("readable by all") << 0755 << false << "" << 0755;
        QTest::newRow("writable by all") << 0777 << false << "other users can write it (mode 0777)" << 0777;
        QTest::newRow("writable by the group")
            << 0770 << false << "other users can write it (mode 0770)" << 0770;
        QTest::newRow("another user's") << 0700 << true << "it belongs to another user (uid 65534)" << 0700;
    }
    void dataFolderBelongsToItsUser()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(QString, problem);
        QFETCH(int, modeAfter);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        TestDataFolder folder;
        const QString root = folder.path() + "/data";
        DataFolder::setRoot(root);
        if (mode >= 0) {
            QVERIFY(QDir().mkpath(root));
            QVERIFY(::chmod(QFile::encodeName(root).constData(), mode_t(mode)) == 0);
        }
        if (otherOwner)
            QVERIFY(::chown(QFile::encodeName(root).constData(), 65534, 65534) == 0);
        QCOMPARE(DataFolder::prepareRoot(), problem);
        struct stat info
        {
        };
        QVERIFY(::stat(QFile::encodeName(root).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 0777), modeAfter);
        // Only a folder the client made is its own.
        QCOMPARE(DataFolder::isOwnFolder(), problem.isEmpty() && mode < 0);
    }

    // Every folder the client reads or writes in is checked as the data folder is: one another user
    // owns (even open to all) or others can write, or a link in its place, stops the start.
    void everyUsedFolderBelongsToItsUser_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        for (const char *name :
             {"Documents", "Preferences", "WebEngine", "Caches", "Caches/ImageCache", "Caches/WebEngine"}) {
            const QString sub = QString::fromLatin1(name);
            QTest::addRow("%s, another user's, mode 0777", name)
                << sub << "foreign" << sub + ": it belongs to another user (uid 65534)";
            QTest::addRow("%s, writable by all", name)
                << sub << "0777" << sub + ": other users can write it (mode 0777)";
        }
        QTest::newRow("Documents, a link") << "Documents"
                                           << "link"
                                           << "Documents is a link";
        QTest::newRow("Caches/ImageCache, a link") << "Caches/ImageCache"
                                                   << "link"
                                                   << "Caches/ImageCache is a link";
    }
    void everyUsedFolderBelongsToItsUser()
    {
        QFETCH(QString, folder);
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        if (kind == "foreign" && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        TestDataFolder data;
        const QString path = data.path() + "/" + folder;
        QTemporaryDir elsewhere;
        if (kind == "link") {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(QFile::link(elsewhere.path(), path));
        } else {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
            if (kind == "foreign")
                QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }
        QCOMPARE(DataFolder::prepareRoot(), problem);
    }

    // A data folder (or cache folder) inside a folder another user could swap it in is refused at
    // the start: one others can write without the sticky bit, or one another user owns. A shared
    // folder with the sticky bit (as /tmp) is fine.
    void theFoldersAboveTheDataFolderAreThisUsers_data()
    {
        QTest::addColumn<QString>("above");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QString>("problem");
        QTest::newRow("parent writable by all")
            << "shared"
            << "shared/data" << 0777 << false << "other users can write the folder %1 above it (mode 0777)";
        QTest::newRow("grandparent writable by the group")
            << "shared"
            << "shared/mine/data" << 0770 << false
            << "other users can write the folder %1 above it (mode 0770)";
        QTest::newRow("parent writable by all, sticky") << "shared"
                                                        << "shared/data" << 01777 << false << "";
        QTest::newRow("parent of another user")
            << "shared"
            << "shared/data" << 0755 << true << "the folder %1 above it belongs to another user (uid 65534)";
        QTest::newRow("link to a folder in a folder writable by all")
            << "shared"
            << "link" << 0777 << false << "other users can write the folder %1 above it (mode 0777)";
    }
    void theFoldersAboveTheDataFolderAreThisUsers()
    {
        QFETCH(QString, above);
        QFETCH(QString, data);
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(QString, problem);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        TestDataFolder folder;
        const QString shared = folder.path() + "/" + above;
        QVERIFY(QDir().mkpath(shared));
        QString root = folder.path() + "/" + data;
        if (data == "link") {
            QVERIFY(QDir().mkpath(shared + "/data"));
            QVERIFY(QFile::link(shared + "/data", root));
        }
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(mode)) == 0);
        if (otherOwner)
            QVERIFY(::chown(QFile::encodeName(shared).constData(), 65534, 65534) == 0);
        DataFolder::setRoot(root);
        QCOMPARE(DataFolder::prepareRoot(), problem.contains("%1") ? problem.arg(shared) : problem);
        // Refused before anything is written in it.
        QCOMPARE(QFileInfo::exists(root + "/" + DataFolder::relativePath(DataFolder::ClientFile::FolderMark)),
                 problem.isEmpty());
    }

    // A data folder named through a link is followed only when the link is this user's: one another
    // user planted in a shared folder could point anywhere at any time.
    void aDataFolderLinkMustBeThisUsers()
    {
        if (::geteuid() != 0)
            QSKIP("making a link of another user needs root");
        TestDataFolder folder;
        const QString target = folder.path() + "/target";
        QVERIFY(QDir().mkpath(target));
        const QString mine = folder.path() + "/mine";
        const QString planted = folder.path() + "/planted";
        QVERIFY(QFile::link(target, mine));
        QVERIFY(QFile::link(target, planted));
        QVERIFY(::lchown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
        DataFolder::setRoot(mine);
        QCOMPARE(DataFolder::prepareRoot(), QString());
        DataFolder::setRoot(planted);
        QCOMPARE(DataFolder::prepareRoot(), QStringLiteral("it is a link of another user (uid 65534)"));
    }

    // What an atomic write leaves when the client is killed in its middle is removed at the next
    // start: the copies carry a name only the client uses. Set-aside copies and the reader's own files
    // ("defaults.plist.backup", also an older version's copies, which cannot be told from them) stay.
    void staleTemporaryCopiesAreRemoved()
    {
        TestDataFolder folder;
        QStringList stale;
        QStringList kept = {DataFolder::preferencesFile() + ".unreadable-20260101T000000",
                            DataFolder::documentPath("userinfo.xml.ab"),
                            DataFolder::documentPath("notes.newsclient-Ab12Z9"),
                            DataFolder::imageCache() + "/0123456789abcdef0123456789abcdef01234567.img",
                            DataFolder::imageCache() + "/0123.img.backup"};
        for (const DataFolder::ClientFile file : DataFolder::clientFiles()) {
            stale << DataFolder::filePath(file) + ".newsclient-Ab12Z9";
            kept << DataFolder::filePath(file) + ".backup" << DataFolder::filePath(file) + ".Ab12Z9";
        }
        // In the image cache, whose entries are all the cache's, an older version's copies go too.
        stale << DataFolder::imageCache() + "/0123456789abcdef0123456789abcdef01234567.img.q1W2e3"
              << DataFolder::imageCache() + "/0123456789abcdef0123456789abcdef01234567.img.newsclient-q1W2e3";
        for (const QString &path : stale + kept) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("copy");
        }
        // A folder of such a name is no copy of ours.
        const QString folderCopy = DataFolder::documentPath("userinfo.xml.newsclient-Zz9Yy8");
        QVERIFY(QDir().mkpath(folderCopy));
        DataFolder::removeStaleTemporaryFiles();
        for (const QString &path : stale)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : kept)
            QVERIFY2(DataFolder::isRegularFile(path), qPrintable(path));
        QVERIFY(QFileInfo(folderCopy).isDir());
        // An atomic write leaves nothing else beside its file.
        QVERIFY(DataFolder::writeFileAtomically(DataFolder::documentPath("new.txt"), "new"));
        QCOMPARE(QDir(DataFolder::documents()).entryList({"new.txt*"}), QStringList{"new.txt"});
    }

    // Each set-aside copy has its own time stamp; the newest few stay and other files are left alone.
    void setAsideKeepsTheNewestCopies()
    {
        TestDataFolder folder;
        const QString path = folder.path() + "/cache.db";
        QVERIFY(QDir().mkpath(path + ".corrupt")); // a folder of the old name is no copy and stays
        QStringList made;
        for (int i = 0; i < DataFolder::kKeptAsideCopies + 2; ++i) {
            QVERIFY(DataFolder::writeFileAtomically(path, QByteArray::number(i)));
            QVERIFY(DataFolder::writeFileAtomically(path + "-wal", "wal" + QByteArray::number(i)));
            made << DataFolder::setAside(path, "corrupt", {"-wal", "-shm"});
            QVERIFY(!made.last().isEmpty());
            QVERIFY(!QFileInfo::exists(path));
            QVERIFY(!QFileInfo::exists(path + "-wal"));
        }
        const QStringList kept = DataFolder::asideCopies(path, "corrupt");
        QCOMPARE(kept, made.mid(2));
        QVERIFY(QFileInfo(made.last())
                    .fileName()
                    .startsWith("cache.db.corrupt-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd")));
        QByteArray data;
        QCOMPARE(DataFolder::readRegularFile(kept.last() + "-wal", 64, data), DataFolder::ReadStatus::Read);
        QCOMPARE(data, QByteArray("wal4"));
        QVERIFY(!QFileInfo::exists(made.first()));
        QVERIFY(!QFileInfo::exists(made.first() + "-wal"));
        QVERIFY(QFileInfo(path + ".corrupt").isDir());
    }

    // A data folder given for the run keeps its caches with it (Caches/); caches that an older version
    // kept among the data move there once, and a link in their place is never followed.
    void cachesLiveApartFromTheData()
    {
        TestDataFolder folder;
        const QString root = folder.path();
        QCOMPARE(DataFolder::cacheRoot(), root + "/Caches");
        QCOMPARE(DataFolder::imageCache(), root + "/Caches/ImageCache");
        QCOMPARE(DataFolder::webEngineCache(), root + "/Caches/WebEngine");
        QCOMPARE(DataFolder::webEngineStorage(), root + "/WebEngine");
        QDir(root + "/Caches").removeRecursively();

        const auto write = [](const QString &path, const QByteArray &data) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        };
        // A folder an older version used: its files are there, it wrote no mark.
        write(root + "/Preferences/defaults.plist", PropertyList::toXml(QVariantMap{}));
        write(root + "/ImageCache/data8/picture", "picture");
        write(root + "/WebEngine/Cache/Cache_Data/index", "index");
        write(root + "/WebEngine/Cookies", "cookies");
        QCOMPARE(DataFolder::prepareRoot(), QString());
        QVERIFY(DataFolder::isOwnFolder());
        DataFolder::moveCachesToCacheFolder();
        QVERIFY(QFileInfo(root + "/Caches/ImageCache/data8/picture").isFile());
        QVERIFY(QFileInfo(root + "/Caches/WebEngine/Cache_Data/index").isFile());
        QVERIFY(!QFileInfo::exists(root + "/ImageCache"));
        QVERIFY(!QFileInfo::exists(root + "/WebEngine/Cache"));
        QVERIFY(QFileInfo(root + "/WebEngine/Cookies").isFile()); // data stays

        // An old copy found again (a start of the older version) goes; the cache in place stays.
        write(root + "/ImageCache/data8/older", "older");
        DataFolder::moveCachesToCacheFolder();
        QVERIFY(!QFileInfo::exists(root + "/ImageCache"));
        QVERIFY(QFileInfo(root + "/Caches/ImageCache/data8/picture").isFile());
        QVERIFY(!QFileInfo::exists(root + "/Caches/ImageCache/data8/older"));

        // A link in the old place is left alone, and so is what it points to.
        QTemporaryDir elsewhere;
        write(elsewhere.filePath("keep"), "keep");
        QVERIFY(QFile::link(elsewhere.path(), root + "/ImageCache"));
        DataFolder::moveCachesToCacheFolder();
        QVERIFY(QFileInfo(elsewhere.filePath("keep")).isFile());
        QVERIFY(QFileInfo(root + "/ImageCache").isSymLink());
    }

    // A folder given to the client (one that held none of its files) is the reader's: folders of the
    // old caches' names in it are neither moved nor removed, at this start or any later one.
    void aGivenFolderKeepsItsFolders()
    {
        TestDataFolder folder;
        const QString root = folder.path();
        const auto write = [](const QString &path, const QByteArray &data) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        };
        write(root + "/ImageCache/holiday.png", "picture");
        write(root + "/WebEngine/Cache/notes.txt", "notes");
        for (int start = 0; start < 2; ++start) {
            QCOMPARE(DataFolder::prepareRoot(), QString());
            QVERIFY(!DataFolder::isOwnFolder());
            DataFolder::moveCachesToCacheFolder();
            // The client's own files of this start make no difference to the next.
            QVERIFY(DataFolder::writeFileAtomically(DataFolder::preferencesFile(), "x"));
        }
        QVERIFY(QFileInfo(root + "/ImageCache/holiday.png").isFile());
        QVERIFY(QFileInfo(root + "/WebEngine/Cache/notes.txt").isFile());
        QVERIFY(!QFileInfo::exists(root + "/Caches/ImageCache/holiday.png"));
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

    // Messages go out as debug messages of their area's category: off by default, turned on (and off
    // again, area by area) by logging rules.
    void debugLogGoesThroughItsCategory()
    {
        static QList<QPair<QString, QString>> received; // category, text
        received.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type,
                                                                    const QMessageLogContext &context,
                                                                    const QString &text) {
            if (QString::fromLatin1(context.category).startsWith(QLatin1String("newsclient")))
                received.append(
                    {QString::fromLatin1(context.category),
                     (type == QtDebugMsg ? QStringLiteral("debug: ") : QStringLiteral("other: ")) + text});
        });
        DebugLog::line(lcServices(), QStringLiteral("off by default"));
        QLoggingCategory::setFilterRules(QStringLiteral("newsclient*.debug=true"));
        DebugLog::line(lcServices(), QStringLiteral("push: receipt (news)"));
        DEBUG_LOG_BOX(lcUI(), QStringLiteral("未绑定方法"));
        QLoggingCategory::setFilterRules(
            QStringLiteral("newsclient*.debug=true\nnewsclient.services.debug=false"));
        DebugLog::line(lcServices(), QStringLiteral("silenced"));
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0], qMakePair(QStringLiteral("newsclient.services"),
                                        QStringLiteral("debug: push: receipt (news)")));
        QCOMPARE(received[1].first, QStringLiteral("newsclient.ui"));
        QVERIFY(received[1].second.startsWith("debug: "));
        QVERIFY(received[1].second.contains("信息:    未绑定方法"));
    }

    // The exchange key given as a file: only 32 printable characters (one final line end allowed) replace
    // the build's key; anything else keeps it and is logged by its kind, never with the key or the text.
    void exchangeKeyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logged");
        const QByteArray key = "Zq3xW9rT0pLm7Yv2Kc8Nd5Fh1Gj4Bs6E";
        QTest::newRow("key") << key << int(Settings::KeyFileStatus::Loaded) << "";
        QTest::newRow("key and line end") << key + "\n" << int(Settings::KeyFileStatus::Loaded) << "";
        QTest::newRow("key and CRLF") << key + "\r\n" << int(Settings::KeyFileStatus::Loaded) << "";
        QTest::newRow("missing") << QByteArray() << int(Settings::KeyFileStatus::Missing) << "missing";
        QTest::newRow("empty") << QByteArray("") << int(Settings::KeyFileStatus::WrongLength)
                               << "not 32 characters long";
        QTest::newRow("short") << key.left(31) << int(Settings::KeyFileStatus::WrongLength)
                               << "not 32 characters long";
        QTest::newRow("one more") << key + "A" << int(Settings::KeyFileStatus::WrongLength)
                                  << "not 32 characters long";
        QTest::newRow("long") << key.repeated(40) << int(Settings::KeyFileStatus::WrongLength)
                              << "not 32 characters long";
        QTest::newRow("two line ends")
            << key + "\n\n"
            << int(Settings::KeyFileStatus::WrongLength) << "not 32 characters long";
        QTest::newRow("blank inside")
            << key.left(31) + " " << int(Settings::KeyFileStatus::NotText) << "not printable text";
        QTest::newRow("not ASCII") << key.left(30) + "\xc3\xa9" << int(Settings::KeyFileStatus::NotText)
                                   << "not printable text";
        QTest::newRow("folder") << QByteArray("dir") << int(Settings::KeyFileStatus::NotRegular)
                                << "not a regular file";
    }
    void exchangeKeyFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, logged);
        TestDataFolder folder;
        const QString path = folder.path() + "/exchange.key";
        if (QByteArray(QTest::currentDataTag()) == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (!content.isNull())
            QVERIFY(DataFolder::writeFileAtomically(path, content));
        const QString buildKey = Settings::exchangeKey();
        Settings::setExchangeKey("keptKeptKeptKeptKeptKeptKeptKept");
        LogCapture log;
        Settings::useExchangeKeyFile(path);
        if (status == int(Settings::KeyFileStatus::Loaded)) {
            QCOMPARE(Settings::exchangeKey(), QString::fromLatin1(content.trimmed()));
            QVERIFY(log.lines.isEmpty());
        } else {
            QCOMPARE(Settings::exchangeKey(), QString("keptKeptKeptKeptKeptKeptKeptKept"));
            QCOMPARE(log.lines.size(), 1);
            QVERIFY2(log.all().contains(logged), qPrintable(log.all()));
            QVERIFY(!log.all().contains(path));
            if (content.size() >= 8)
                QVERIFY(!log.all().contains(QString::fromLatin1(content.left(8))));
        }
        QCOMPARE(int(Settings::loadExchangeKeyFile(path)), status);
        Settings::setExchangeKey(QString());
        QCOMPARE(Settings::exchangeKey(), buildKey);
    }

    void noExchangeKeyFileKeepsTheKey()
    {
        const QString buildKey = Settings::exchangeKey();
        LogCapture log;
        Settings::useExchangeKeyFile(QString()); // no option: nothing changes, nothing logged
        QCOMPARE(Settings::exchangeKey(), buildKey);
        QVERIFY(log.lines.isEmpty());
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
