/*
 * Checks the page of related picture sets: where its tiles go at four screen sizes, which tiles
 * and caption bands it builds from bound data, and that a set listing 3,000 related sets fetches
 * only the five pictures shown from the portal's cache service. It also checks what the page tells
 * its delegate and analytics when it appears and disappears, and that bound data with no items
 * gives no tiles. The three window tests each build a TestDataFolder and a VirtualClock, install a
 * FakeAnalytics, and call Services::reset at their end.
 */
#include "Gallery/RelevantPicViewController.h"
#include "Gallery/RelevantPictureViewDelegate.h"

#include "Gallery/PicturePageViewController.h"

#include "Common/JVTapableImageView.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Scheduler.h"
#include "Network/ImageLoader.h"
#include "PortalFixture.h"
#include "Services/FakeAnalytics.h"
#include "Services/Services.h"
#include "TestDataFolder.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QTest>

namespace {
// Keeps every show flag the page passes to its delegate, in call order, so a test can compare the
// whole sequence.
struct Recorder : RelevantPictureViewDelegate
{
    QList<bool> calls;
    void relevantPictureViewControllerWillShow(bool show) override { calls << show; }
};

// Builds count related-set entries with aids from 100 up, an empty litpic and the title "图集 i".
// For example, items(3) gives aids 100, 101 and 102.
QVariantList items(int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QVariantMap{
            {"aid", 100 + i}, {"litpic", QString()}, {"title", QStringLiteral("图集 %1").arg(i)}};
    return list;
}
} // namespace

class TestRelevantSets : public QObject
{
    Q_OBJECT

private slots:
    void tileFrames_data();
    void tileFrames();
    void showsAtMostFiveTilesWithCaptionBands();
    void thousandsOfSetsFetchOnlyWhatIsShown();
    void tellsTheDelegateWhenItShowsAndHides();
    void noItemsNoTiles();
};

// The rows give the five tile frames expected at each screen size. At 320 wide, two 159-wide tiles
// sit 2 apart (161 = 159 + 2), and the third tile spans the full width. Rows start at y 64 and
// step by tile height plus 2: with height 145 the steps are 64, 211 and 358, and with height 130
// they are 64, 196 and 328.
void TestRelevantSets::tileFrames_data()
{
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QList<QRectF>>("frames");
    QTest::newRow("320x480") << QSizeF(320, 480)
                             << QList<QRectF>{{0, 64, 159, 130},
                                              {161, 64, 159, 130},
                                              {0, 196, 320, 130},
                                              {0, 328, 159, 130},
                                              {161, 328, 159, 130}};
    QTest::newRow("320x568") << QSizeF(320, 568)
                             << QList<QRectF>{{0, 64, 159, 145},
                                              {161, 64, 159, 145},
                                              {0, 211, 320, 145},
                                              {0, 358, 159, 145},
                                              {161, 358, 159, 145}};
    // The 320x568 layout scaled by (375 - 2) / (320 - 2): y 64 becomes about 75.07 and height 145
    // about 170.1. A half width is 373 / 2 = 186.5, and the 2-point gap is scaled too.
    const qreal u375 = 373.0 / 318.0; // about 1.173
    QTest::newRow("375x667") << QSizeF(375, 667)
                             << QList<QRectF>{{0, 64 * u375, 186.5, 145 * u375},
                                              {186.5 + 2 * u375, 64 * u375, 186.5, 145 * u375},
                                              {0, 211 * u375, 375, 145 * u375},
                                              {0, 358 * u375, 186.5, 145 * u375},
                                              {186.5 + 2 * u375, 358 * u375, 186.5, 145 * u375}};
    // The same scaling for 414 wide: 412 / 318 is about 1.296, and a half width is 412 / 2 = 206.
    const qreal u414 = 412.0 / 318.0;
    QTest::newRow("414x736") << QSizeF(414, 736)
                             << QList<QRectF>{{0, 64 * u414, 206, 145 * u414},
                                              {206 + 2 * u414, 64 * u414, 206, 145 * u414},
                                              {0, 211 * u414, 414, 145 * u414},
                                              {0, 358 * u414, 206, 145 * u414},
                                              {206 + 2 * u414, 358 * u414, 206, 145 * u414}};
}

void TestRelevantSets::tileFrames()
{
    QFETCH(QSizeF, screen);
    QFETCH(QList<QRectF>, frames);
    for (int i = 0; i < frames.size(); ++i) {
        const QRectF frame = RelevantPicViewController::tileFrame(i, screen, screen.width());
        const QRectF expected = frames.at(i);
        // Each coordinate may differ by less than 0.01, because the scaled rows are fractional.
        QVERIFY2(qAbs(frame.x() - expected.x()) < 0.01 && qAbs(frame.y() - expected.y()) < 0.01 &&
                     qAbs(frame.width() - expected.width()) < 0.01 &&
                     qAbs(frame.height() - expected.height()) < 0.01,
                 qPrintable(QStringLiteral("tile %1").arg(i)));
    }
    // From the sixth on: no frame.
    QVERIFY(RelevantPicViewController::tileFrame(5, screen, screen.width()).isEmpty());
    // Any index from 5 up is expected to give an empty frame, not only the first index past the
    // five tiles.
    QVERIFY(RelevantPicViewController::tileFrame(6, screen, screen.width()).isEmpty());
}

void TestRelevantSets::showsAtMostFiveTilesWithCaptionBands()
{
    TestDataFolder data;
    VirtualClock clock;
    Services::setAnalytics(std::make_unique<FakeAnalytics>());
    Window window(QSize(320, 568));
    window.makeKeyAndVisible();
    auto *page = new RelevantPicViewController;
    // Seven items, so two of them must find no tile. The second title is made long enough to wrap
    // to a second line.
    QVariantList list = items(7);
    QVariantMap second = list.at(1).toMap();
    second["title"] = QStringLiteral("第一行很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长");
    list[1] = second;
    page->bindData({{"relevant", list}});
    window.setRootViewController(page);
    // The sixth and seventh sets have no place on the page: no tile is made for them.
    QCOMPARE(page->tiles().size(), 5);
    QCOMPARE(page->view()->findChildren<JVTapableImageView *>().size(), 5);
    for (JVTapableImageView *tile : page->tiles())
        QVERIFY(tile->isVisible() && !tile->size().isEmpty());
    // The third tile spans the full 320 width at y 211 with height 145, matching the 320x568 row.
    QCOMPARE(page->tiles().at(2)->geometry(), QRect(0, 211, 320, 145));
    // A caption of two lines makes a band of two lines + 6 at the tile's bottom edge.
    auto bandOf = [](JVTapableImageView *tile) {
        Label *caption = tile->findChild<Label *>();
        return caption ? caption->parentWidget() : nullptr;
    };
    QWidget *oneLine = bandOf(page->tiles().at(0));
    QWidget *twoLines = bandOf(page->tiles().at(1));
    QVERIFY(oneLine && twoLines);
    // A two-line band is expected to be more than 10 taller than a one-line band.
    QVERIFY(twoLines->height() > oneLine->height() + 10);
    // QRect::bottom() is y + height - 1, so adding 1 and comparing with 145 checks that the band
    // ends exactly at the tile's bottom edge.
    QCOMPARE(twoLines->geometry().bottom() + 1, 145);
    QCOMPARE(oneLine->findChild<Label *>()->text(), QStringLiteral("图集 0"));
    Services::reset();
}

// A set with 3,000 related sets: turning past its last picture with the arrow key makes the five tiles
// of the page and fetches their five pictures, nothing for the sets that are never shown.
void TestRelevantSets::thousandsOfSetsFetchOnlyWhatIsShown()
{
    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    QVERIFY(portal.isRunning());
    ImageLoader::shared()->setDiskCacheFolder(DataFolder::imageCache());
    ImageLoader::shared()->clearMemory();
    Services::setAnalytics(std::make_unique<FakeAnalytics>());
    const QString cache = portal->baseUrl(Portal::Service::Cache);
    QJsonArray related;
    for (int i = 0; i < 3000; ++i)
        related.append(QJsonObject{{"aid", 9000 + i},
                                   {"litpic", cache + QStringLiteral("/pic/320x240/related-%1.jpg").arg(i)},
                                   {"title", QStringLiteral("相关图集 %1").arg(i)}});
    // The set has one picture of its own and 3,000 related entries, each with its own litpic on
    // the cache service.
    const QJsonObject set{
        {"aid", 8001},
        {"title", "图集"},
        {"content", QJsonArray{QJsonObject{{"pic", cache + "/pic/320x240/own.jpg"}, {"text", "说明"}}}},
        {"relevant", related}};
    // setFailure with a custom body makes the portal answer this request with the given JSON array
    // holding one set.
    portal->setFailure("/app/?aid=8001", Portal::Failure::custom(QJsonDocument(QJsonArray{set}).toJson()));
    Window window(QSize(375, 667));
    window.makeKeyAndVisible();
    auto *pager = new PicturePageViewController;
    pager->bindData({{"aid", "8001"}});
    window.setRootViewController(new NavigationController(pager));
    // One entry in the set's content gives one picture.
    WAIT_VERIFY(pager->picData().size() == 1);
    QCOMPARE(pager->relevantData().size(), 3000);
    clock.flush();
    RelevantPicViewController *page = nullptr;
    // Up to three right-arrow presses, each followed by one virtual second, to turn past the
    // single picture until the related page exists.
    for (int press = 0; press < 3 && !page; ++press) {
        QTest::keyClick(&window, Qt::Key_Right);
        clock.advance(1000);
        page = window.findChild<RelevantPicViewController *>();
    }
    QVERIFY(page);
    QCOMPARE(page->tiles().size(), 5);
    QCOMPARE(window.findChildren<JVTapableImageView *>().size(), 5);
    for (JVTapableImageView *tile : page->tiles())
        WAIT_VERIFY(tile->hasImage());
    WAIT_COMPARE(ImageLoader::shared()->activeLoadCount(), 0);
    int relatedRequests = 0;
    for (const Portal::Request &request : portal->requests(Portal::Service::Cache))
        relatedRequests += request.path.contains(QStringLiteral("/related-")) ? 1 : 0;
    // Only related-0 through related-4 may be requested, once each, however many related sets the
    // data holds.
    QCOMPARE(relatedRequests, 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(
            portal->requests(Portal::Service::Cache, QStringLiteral("/pic/320x240/related-%1.jpg").arg(i))
                .size(),
            1);
    Services::reset();
}

void TestRelevantSets::tellsTheDelegateWhenItShowsAndHides()
{
    TestDataFolder data;
    VirtualClock clock;
    // The raw pointer is kept before ownership moves to Services, so the test can still read
    // openPages.
    auto analytics = std::make_unique<FakeAnalytics>();
    FakeAnalytics *recorded = analytics.get();
    Services::setAnalytics(std::move(analytics));
    Recorder recorder;
    auto *page = new RelevantPicViewController;
    page->setDelegate(&recorder);
    page->bindData({{"relevant", items(3)}});
    Window window;
    window.setRootViewController(page);
    window.makeKeyAndVisible();
    clock.advance(10);
    // After showing the page and advancing 10 virtual ms, the delegate has been told true exactly
    // once, and the page name is recorded as open.
    QCOMPARE(recorder.calls, QList<bool>{true});
    QCOMPARE(recorded->openPages, QStringList{QStringLiteral("推荐图集页")});
    // A disappearing transition without animation must report false and close the analytics page.
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    QCOMPARE(recorder.calls, (QList<bool>{true, false}));
    QVERIFY(recorded->openPages.isEmpty());
    Services::reset();
}

void TestRelevantSets::noItemsNoTiles()
{
    // Built on the stack without a window. Calling view() makes the page build its view from the
    // null relevant value.
    RelevantPicViewController page;
    page.bindData({{"relevant", QVariant()}});
    page.view();
    QVERIFY(page.tiles().isEmpty());
}

QTEST_MAIN(TestRelevantSets)
#include "tst_relevant_sets.moc"
