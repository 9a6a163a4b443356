// The launch picture against the stand-in portal: fetched, downloaded and stored (0600) for the next
// start, shown there for 4 s and faded out; bad stored files and bad answers show nothing; retries of a
// failing request or a dead picture address stay bounded over hours and start afresh at the next start.
#include "Common/LaunchImageManager.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/DataFolder.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Scheduler.h"
#include "Network/ImageLoader.h"
#include "UI/Animation.h"
#include "UI/FirstPaint.h"
#include "UI/ImageView.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

namespace {

// Builds a valid 16 x 24 solid-colour PNG in memory by saving the image through a write-only
// QBuffer into the returned byte array.
QByteArray png(const QColor &colour)
{
    QImage picture(16, 24, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Looks up the launch picture by object name under the current root view. It returns null when
// there is no window, no root controller or no such child, so tests use null to mean the picture
// is not shown.
QWidget *shownPicture()
{
    Window *window = Window::current();
    if (!window || !window->rootViewController())
        return nullptr;
    return window->rootViewController()->view()->findChild<QWidget *>(
        QStringLiteral("LaunchImageBackground"));
}

} // namespace

class TestLaunchImage : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    // Each fixture sits in an optional so init() can build a fresh one per test and cleanup() can
    // destroy them in a chosen order.
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<QTemporaryDir> disk;
    std::optional<QNetworkAccessManager> network;
    std::optional<Window> window;

    // Full cache-service address for a path, matching the addresses the portal puts in its answers
    // and the manager stores.
    QString cache(const QString &path) { return portal->portal().baseUrl(Portal::Service::Cache) + path; }
    // Counts cache requests under /app/ whose class query is wallpaper; each matching request adds
    // the bool as 0 or 1.
    int wallpaperRequests()
    {
        int count = 0;
        for (const Portal::Request &request : portal->portal().requests(Portal::Service::Cache, "/app/"))
            count += request.queryValue("class") == "wallpaper";
        return count;
    }
    // Counts every cache request for one exact path, used to tell first downloads from retries.
    int pictureRequests(const QString &path)
    {
        return int(portal->portal().requests(Portal::Service::Cache, path).size());
    }
    // Makes the wallpaper request return this object as its JSON body through a custom failure; a
    // value that is not an object becomes an empty object through toObject().
    void answerWallpaper(const QJsonValue &answer)
    {
        portal->portal().setFailure("/app/?class=wallpaper",
                                    Portal::Failure::custom(QJsonDocument(answer.toObject()).toJson()));
    }
    // Lets the answers and downloads in flight arrive.
    void settle()
    {
        // A refused address fails on the scheduler's next pass, which runs on the virtual clock.
        WAIT_VERIFY((clock->flush(),
                     ScreenTestHelpers::inFlight() == 0 && ImageLoader::shared()->activeLoadCount() == 0));
    }

private slots:
    void initTestCase()
    {
        // The refresh waits for the first content to paint; these tests have no list to paint.
        FirstPaint::open();
    }

    // The clock is built first so that later parts schedule on it. The shared loader gets this
    // test's network manager and a fresh temporary disk cache, and its memory is cleared so no
    // decoded picture from an earlier test is reused.
    void init()
    {
        clock.emplace();
        folder.emplace();
        portal.emplace();
        QVERIFY(portal->isRunning());
        disk.emplace();
        network.emplace();
        ImageLoader::shared()->setNetworkAccessManager(&*network);
        ImageLoader::shared()->setDiskCacheFolder(disk->path());
        ImageLoader::shared()->clearMemory();
        window.emplace();
        window->setRootViewController(new ViewController);
        window->show();
    }

    // Settles first so no answer or download lands on torn-down fixtures. The window goes before
    // the one-second advance, so timers tied to it can run out; the network and portal go before
    // the folders, and the clock goes last.
    void cleanup()
    {
        settle();
        window.reset();
        clock->advance(1000);
        network.reset();
        portal.reset();
        disk.reset();
        folder.reset();
        clock.reset();
    }

    // The first start has nothing stored, so it shows nothing but fetches in the background. The
    // test waits for the stored file, then checks its addresses, that img decodes within a 4096 x
    // 4096 limit, and that the file's permissions are exactly owner read and write.
    void pictureIsStoredAndShownAtTheNextStart()
    {
        QVERIFY(!LaunchImageManager::manager()->showLaunchImage()); // nothing stored yet
        QVERIFY(!shownPicture());
        WAIT_VERIFY(QFile::exists(LaunchImageManager::storedPath()));
        const QVariantMap record = LaunchImageManager::storedRecord();
        QCOMPARE(record.value("imageUrl").toString(), cache("/pic/640x1136/launch-summer.jpg"));
        QCOMPARE(record.value("url").toString(),
                 portal->portal().baseUrl(Portal::Service::Web) + "/topic/summer-finals/");
        QVERIFY(!ImageLoader::decode(record.value("img").toByteArray(), QSize(4096, 4096)).isNull());
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(LaunchImageManager::storedPath()).constData(), &status), 0);
        // Masking with 0777 keeps only the permission bits, so file-type bits do not affect the
        // comparison.
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
        QCOMPARE(pictureRequests("/pic/640x1136/launch-summer.jpg"), 1);

        // The second start shows it for 4 s, then fades it out; the same address is not downloaded again.
        QVERIFY(LaunchImageManager::manager()->showLaunchImage());
        QWidget *picture = shownPicture();
        QVERIFY(picture);
        QCOMPARE(picture->size(), Window::screenSize());
        // The stored 640 x 1136 picture is decoded off the main thread at the size that covers the
        // screen, not at its full size.
        auto *imageView = picture->findChild<ImageView *>();
        QVERIFY(imageView);
        WAIT_VERIFY(!imageView->image().isNull());
        // Screen size in device pixels. For example, a 320 x 568 screen at ratio 2 gives 640 x
        // 1136.
        const QSize device = (QSizeF(Window::screenSize()) * imageView->devicePixelRatioF()).toSize();
        const QSize decoded = imageView->image().size();
        // Passes when neither side exceeds the device size by more than one pixel of rounding and
        // at least one side reaches it, so the decode covers the screen without going past it.
        QVERIFY2(decoded.width() <= device.width() + 1 && decoded.height() <= device.height() + 1 &&
                     (decoded.width() >= device.width() || decoded.height() >= device.height()),
                 qPrintable(QString("%1x%2").arg(decoded.width()).arg(decoded.height())));
        settle();
        QCOMPARE(pictureRequests("/pic/640x1136/launch-summer.jpg"), 1);
        // One millisecond before the show time ends, the picture must still be there at full
        // opacity.
        clock->advance(LaunchImageManager::kShowMs - 1);
        QVERIFY(shownPicture());
        QCOMPARE(Animation::opacityOf(shownPicture()), 1.0);
        // Advances the last millisecond, the whole fade and 20 ms of slack. Posted deferred
        // deletes are then delivered, so a widget scheduled for deletion is really gone before the
        // check.
        clock->advance(1 + LaunchImageManager::kFadeMs + 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shownPicture());
        // The refresh 60 s later asks again.
        const int before = wallpaperRequests();
        clock->advance(LaunchImageManager::kRefreshDelayMs);
        WAIT_COMPARE(wallpaperRequests(), before + 1);
    }

    void shortScreenAsksForItsPicture()
    {
        // Rebuilds the window at 320 x 480 before the start. The request must then carry iphone=4
        // and appver=2.1, and the stored address must be the 640 x 960 picture.
        window.reset();
        window.emplace(QSize(320, 480));
        window->setRootViewController(new ViewController);
        window->show();
        LaunchImageManager::manager()->showLaunchImage();
        WAIT_VERIFY(QFile::exists(LaunchImageManager::storedPath()));
        const Portal::Request request = portal->portal().requests(Portal::Service::Cache, "/app/").first();
        QCOMPARE(request.queryValue("iphone"), "4");
        QCOMPARE(request.queryValue("appver"), "2.1");
        QCOMPARE(LaunchImageManager::storedRecord().value("imageUrl").toString(),
                 cache("/pic/640x960/launch-summer.jpg"));
    }

    // Each row is a stored file that must not be shown: unparseable bytes, a wrong top-level type,
    // a missing img, an img that is text, and bytes that are not a picture.
    void badStoredFilesShowNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not a property list") << QByteArray("garbage");
        QTest::newRow("an array") << PropertyList::toXml(QVariantList{1, 2});
        QTest::newRow("no img") << PropertyList::toXml(QVariantMap{{"url", "x"}});
        QTest::newRow("img is text") << PropertyList::toXml(QVariantMap{{"img", "not bytes"}});
        QTest::newRow("img is no picture") << PropertyList::toXml(QVariantMap{{"img", QByteArray("<html>")}});
    }
    void badStoredFilesShowNothing()
    {
        QFETCH(QByteArray, file);
        QVERIFY(DataFolder::writeFileAtomically(LaunchImageManager::storedPath(), file));
        // An answer with an empty data array, so the fetch that follows stores no new picture.
        answerWallpaper(QJsonObject{{"code", 1}, {"data", QJsonArray()}});
        QVERIFY(!LaunchImageManager::manager()->showLaunchImage());
        QVERIFY(!shownPicture());
    }

    // Each row is an answer that yields no usable picture address: data missing or an array, a
    // null or empty img, or an address that is not http.
    void answersWithoutAPictureStoreNothing_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("no data") << QJsonObject{{"code", 1}};
        QTest::newRow("data is an array") << QJsonObject{{"code", 1}, {"data", QJsonArray{1}}};
        QTest::newRow("null picture") << QJsonObject{{"data", QJsonObject{{"img", QJsonValue::Null}}}};
        QTest::newRow("empty picture") << QJsonObject{{"data", QJsonObject{{"img", ""}, {"url", ""}}}};
        QTest::newRow("not http") << QJsonObject{{"data", QJsonObject{{"img", "file:///etc/passwd"}}}};
    }
    // After the one answer arrives, ten more virtual minutes pass with settling, so any delayed
    // retry or download would have had time to store a file.
    void answersWithoutAPictureStoreNothing()
    {
        QFETCH(QJsonObject, answer);
        answerWallpaper(answer);
        LaunchImageManager::manager()->showLaunchImage();
        WAIT_COMPARE(wallpaperRequests(), 1);
        settle();
        clock->advance(10 * 60 * 1000);
        settle();
        QVERIFY(!QFile::exists(LaunchImageManager::storedPath()));
    }

    void deadPictureRetriesAreBoundedAndStartAfresh()
    {
        // A picture path whose download fails, given in an otherwise valid answer.
        const QString dead = "/pic/special/fail.jpg";
        answerWallpaper(QJsonObject{{"data", QJsonObject{{"img", cache(dead)}, {"url", ""}}}});
        LaunchImageManager::manager()->showLaunchImage();
        WAIT_COMPARE(pictureRequests(dead), 1);
        // Hours later: one download plus the bounded retries, never two waiting at once.
        for (int minute = 0; minute < 4 * 60; ++minute) {
            clock->advance(60 * 1000);
            settle();
        }
        // One first download plus exactly kMaximumRetries retries, and no more however long the
        // clock runs.
        QCOMPARE(pictureRequests(dead), 1 + LaunchImageManager::kMaximumRetries);
        QVERIFY(!QFile::exists(LaunchImageManager::storedPath()));
        // The next start tries again.
        LaunchImageManager::manager()->showLaunchImage();
        // The next start adds exactly one more request, which shows the retry count starts afresh.
        WAIT_COMPARE(pictureRequests(dead), 2 + LaunchImageManager::kMaximumRetries);
    }

    void failingRequestRetriesAreBounded()
    {
        portal->portal().setFailure("/app/?class=wallpaper", Portal::Failure::serverError());
        LaunchImageManager::manager()->showLaunchImage();
        WAIT_COMPARE(wallpaperRequests(), 1);
        settle();
        // Just before the first retry is due, no second wallpaper request has been made.
        clock->advance(LaunchImageManager::kFirstRetryMs - 1);
        settle();
        QCOMPARE(wallpaperRequests(), 1);
        for (int minute = 0; minute < 4 * 60; ++minute) {
            clock->advance(60 * 1000);
            settle();
        }
        QCOMPARE(wallpaperRequests(), 1 + LaunchImageManager::kMaximumRetries);
        // Once the service answers again, the next start stores the picture.
        portal->portal().clearFailures();
        LaunchImageManager::manager()->showLaunchImage();
        WAIT_VERIFY(QFile::exists(LaunchImageManager::storedPath()));
    }

    void failedWriteKeepsTheOldPicture()
    {
        // An earlier stored record whose img is a valid PNG, so showLaunchImage succeeds even
        // while writes fail.
        const QVariantMap old{
            {"img", png(Qt::blue)}, {"url", "old"}, {"imageUrl", "http://127.0.0.1:1/old.png"}};
        QVERIFY(PropertyList::writeFile(LaunchImageManager::storedPath(), old));
        // Every data-folder write now fails with ENOSPC, so storing the newly downloaded picture
        // cannot succeed.
        DataFolder::failWritesForTesting(ENOSPC);
        QVERIFY(LaunchImageManager::manager()->showLaunchImage());
        WAIT_COMPARE(pictureRequests("/pic/640x1136/launch-summer.jpg"), 1);
        settle();
        // Writes are restored inside the test so later tests store files normally.
        DataFolder::failWritesForTesting(0);
        QCOMPARE(LaunchImageManager::storedRecord(), old);
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs each private slot of the
// class as a test.
QTEST_MAIN(TestLaunchImage)
#include "tst_launch_image.moc"
