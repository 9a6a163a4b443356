// Starts of the client, each in a process of its own (this program started again with "--client"),
// against the stand-in portal that this process runs, with the offline cache's files damaged, closed
// by their mode, locked by this process or on a full disk: every start shows the first list and
// ends cleanly, and the next start after a clean quit has a working offline copy again (it keeps the
// answers it fetched).
#include "../../bench/support/BenchClient.h"
#include "FullFileSystem.h"
#include "PortalFixture.h"
#include "WithoutFileRights.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kStartLimitMs = 60000;

// The client: runs until the first page of the news index holds rows (or the limit), says so and
// quits the way a reader does.
int runClient(AppDelegate &delegate)
{
    if (!delegate.didFinishLaunching())
        return 1;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&delegate] {
        const NewsListViewController *page = BenchClient::firstPage(delegate);
        if (page && !page->list().isEmpty()) {
            std::printf("first list shown\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        }
    });
    check.start(20);
    QTimer::singleShot(kStartLimitMs, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 0;
}

struct Start
{
    bool ended = false; // ended by itself, without a signal
    int exitCode = -1;
    QByteArray output;
};

// One start of the client on the data folder; the portal answers from this process's loop meanwhile.
Start start(const QString &dataFolder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kStartLimitMs + 30000, &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--client"), QStringLiteral("--data-dir"), dataFolder,
                 QStringLiteral("--hosts"), BenchClient::hostList(), QStringLiteral("--window-size"),
                 QStringLiteral("375x667")});
    loop.exec();
    Start result;
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    } else {
        result.ended = child.exitStatus() == QProcess::NormalExit;
        result.exitCode = child.exitCode();
    }
    result.output = child.readAll();
    return result;
}

bool shownFirstList(const Start &run)
{
    return run.ended && run.exitCode == 0 && run.output.contains("first list shown");
}

// Starts the client once more (it shows the first list and quits), then reads the offline cache
// as another program would: it is a sound database holding answers fetched by that start.
bool nextStartKeepsItsAnswers(const QString &dataFolder)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Start run = start(dataFolder);
    if (!shownFirstList(run)) {
        qWarning("%s", run.output.constData());
        return false;
    }
    bool sound = false;
    qint64 answers = 0;
    qint64 newest = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(dataFolder + "/Documents/cache.db");
        QSqlQuery query(db);
        sound = db.open() && query.exec("PRAGMA integrity_check") && query.next() &&
                query.value(0).toString() == "ok";
        if (sound && query.exec("SELECT count(*), max(date) FROM entries WHERE answer IS NOT NULL") &&
            query.next()) {
            answers = query.value(0).toLongLong();
            newest = query.value(1).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    if (!sound || answers == 0 || newest < before) {
        qWarning("cache after the start: sound %d, %lld answers, newest date %lld (start at %lld)", sound,
                 answers, newest, before);
        return false;
    }
    return true;
}

QByteArray garbage(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 7919 + 13) & 0xff));
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

class TestCacheStart : public QObject
{
    Q_OBJECT
private slots:
    void damagedCacheNeverStopsAStart_data()
    {
        QTest::addColumn<QString>("file");   // "", "-wal" or "-shm"
        QTest::addColumn<QString>("damage"); // empty, garbage, unreadable, sparse, exclusive, write
        QTest::newRow("database of 0 bytes") << ""
                                             << "empty";
        QTest::newRow("database of garbage") << ""
                                             << "garbage";
        QTest::newRow("unreadable database") << ""
                                             << "unreadable";
        QTest::newRow("sparse database of 4 GiB") << ""
                                                  << "sparse";
        QTest::newRow("log of 0 bytes") << "-wal"
                                        << "empty";
        QTest::newRow("log of garbage") << "-wal"
                                        << "garbage";
        QTest::newRow("unreadable log") << "-wal"
                                        << "unreadable";
        QTest::newRow("sparse log of 4 GiB") << "-wal"
                                             << "sparse";
        QTest::newRow("index of garbage") << "-shm"
                                          << "garbage";
        QTest::newRow("unreadable index") << "-shm"
                                          << "unreadable";
        QTest::newRow("sparse index of 4 GiB") << "-shm"
                                               << "sparse";
        QTest::newRow("exclusive lock of another process") << ""
                                                           << "exclusive";
        QTest::newRow("write lock of another process") << ""
                                                       << "write";
    }
    void damagedCacheNeverStopsAStart()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A first start lays the cache out and keeps the first list in it.
        Start run = start(folder.path());
        QVERIFY2(shownFirstList(run), run.output.constData());
        const QString path = folder.path() + "/Documents/cache.db" + file;
        QVERIFY(QFileInfo(folder.path() + "/Documents/cache.db").size() > 0);

        QSqlDatabase holder;
        if (damage == "exclusive" || damage == "write") {
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            if (damage == "exclusive")
                QVERIFY(lock.exec("PRAGMA locking_mode = EXCLUSIVE"));
            QVERIFY(lock.exec(damage == "exclusive" ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE"));
            QVERIFY(lock.exec("INSERT INTO entries (key, date) VALUES ('held', 1)"));
        } else {
            QVERIFY(writeFile(path, damage == "garbage" ? garbage(65536) : QByteArray()));
            const QByteArray name = QFile::encodeName(path);
            if (damage == "sparse")
                QVERIFY(::truncate(name.constData(), 4LL << 30) == 0);
            if (damage == "unreadable")
                QVERIFY(::chmod(name.constData(), 0) == 0);
        }

        // The start on the damaged or locked cache.
        run = start(folder.path());
        QVERIFY2(shownFirstList(run), run.output.constData());
        if (holder.isValid()) {
            QSqlQuery(holder).exec("ROLLBACK");
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        }

        // The next start has a working cache again: it keeps what it fetched.
        QVERIFY(nextStartKeepsItsAnswers(folder.path()));
    }

    // A start on a full disk, then a start with room again: both show the first list, and the second
    // keeps what it fetched.
    void fullDiskStartThenASecondStart()
    {
        FullFileSystem disk(2 * 1024 * 1024);
        if (!disk.mounted())
            QSKIP("no file system can be mounted here (the offline cache's own test injects the fault)");
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        const QString folder = disk.path() + "/data";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        disk.fill();
        Start run = start(folder);
        QVERIFY2(shownFirstList(run), run.output.constData());

        disk.release();
        QVERIFY(nextStartKeepsItsAnswers(folder));
    }
};

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--client") == 0) {
            // A file's mode keeps the client out even when it runs as root.
            WithoutFileRights rights;
            return BenchClient::run(argc, argv, runClient);
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    TestCacheStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cache_start.moc"
