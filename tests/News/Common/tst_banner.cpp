// The picture banner: the loop of copies, the 8 s steps on the virtual clock, titles, the indicator,
// taps reporting the real index, the timer's end, pictures from the portal and from resources only.
#include "Common/JVBannerView.h"
#include "Foundation/Scheduler.h"
#include "Network/ImageLoader.h"
#include "PictureFactory.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "UI/FirstPaint.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/PageControl.h"
#include "UI/ScrollView.h"
#include "UI/Window.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Records every index the banner reports to its delegate, in call order, so a test can compare the
// whole sequence of taps at once.
struct Taps : public JVBannerViewDelegate
{
    QList<int> indices;
    void presseImageAtIndex(int index) override { indices.append(index); }
};

// Three distinct titles, so the title of each page shows which real picture a copy stands for.
const QStringList kTitles = {"第一条", "第二条", "第三条"};
// The stand-in portal, with the image loader's caches empty and on a folder of their own.
struct PortalPictures
{
    // Both members are built before this body runs, so the temporary folder exists when the loader
    // is pointed at it. Clearing memory makes every picture come from the portal, which makes the
    // request counts below meaningful.
    PortalPictures()
    {
        ImageLoader::shared()->setDiskCacheFolder(disk.path());
        ImageLoader::shared()->clearMemory();
    }

    PortalFixture portal;
    QTemporaryDir disk;
};
} // namespace

class TestBanner : public QObject
{
    Q_OBJECT
private slots:
    void threePicturesMakeFivePages()
    {
        VirtualClock clock;
        JVBannerView banner(QRectF(0, 0, 320, 160));
        // With auto scrolling and three pictures, the banner adds a copy of the last picture in
        // front and a copy of the first at the back. That gives c, a, b, c, a.
        banner.bindImageNameArray({"a", "b", "c"}, true, kTitles);
        QCOMPARE(banner.imageNameArray(), QStringList({"c", "a", "b", "c", "a"}));
        QCOMPARE(banner.titles(), QStringList({"第三条", "第一条", "第二条", "第三条", "第一条"}));
        QCOMPARE(banner.imageViewArray().size(), 5);
        QCOMPARE(banner.scrollView()->contentSize(), QSizeF(5 * 320, 160));
        // The start is page 1, at offset 320, which is the first real picture and not the front
        // copy.
        QCOMPARE(banner.scrollView()->contentOffset(), QPointF(320, 0));
        QCOMPARE(banner.pageControl()->numberOfPages(), 3);
        QCOMPARE(banner.pageControl()->currentPage(), 0);
        // The label shows the title behind three spaces, as the expected texts below show. The bar
        // is 28 high at the bottom edge: 160 - 28 = 132.
        QCOMPARE(banner.titleLabel()->text(), QStringLiteral("   第一条"));
        QCOMPARE(banner.titleLabel()->geometry(), QRect(0, 132, 320, 28));
        QVERIFY(banner.autoScrollEnable());
        QCOMPARE(banner.autoScrollTimeInterval(), 8.0);
    }

    // A long title is cut off before the page dots instead of running under them; a single picture
    // has no dots and its title has the whole bar.
    void longTitleEndsBeforeTheDots()
    {
        VirtualClock clock;
        // The banner is as wide as the screen, so the title and the dots are laid out as for a
        // full-width banner.
        const int width = Window::screenSize().width();
        const QString longTitle =
            QStringLiteral("英雄联盟全球总决赛八强赛前瞻：各支战队的状态与看点全面分析");
        JVBannerView banner(QRectF(0, 0, width, 160));
        banner.bindImageNameArray({"a", "b", "c"}, false, {longTitle, longTitle, longTitle});
        Label *title = banner.titleLabel();
        QVERIFY(title->displayedText().endsWith(QChar(0x2026)));
        // The label's left edge plus the right edge of its contents gives where the text ends in
        // banner coordinates. That point must lie left of the dots.
        QVERIFY(title->geometry().left() + title->contentsRect().right() <
                banner.pageControl()->geometry().left());
        JVBannerView single(QRectF(0, 0, width, 160));
        single.bindImageNameArray({"a"}, false, {longTitle});
        // A single picture has no page control, so the contents take the whole width.
        QCOMPARE(single.titleLabel()->contentsRect().width(), width);
    }

    // However many pictures, the title keeps a readable room and the current dot is drawn inside the
    // window, on the first, a middle and the last picture.
    void manyPicturesKeepTheTitleAndTheCurrentDot_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("width");
        // Two widths times three picture counts give six rows.
        for (const int width : {320, 414})
            for (const int pictures : {1, 18, 50})
                QTest::addRow("%d pictures, %d wide", pictures, width) << pictures << width;
    }
    void manyPicturesKeepTheTitleAndTheCurrentDot()
    {
        QFETCH(int, pictures);
        QFETCH(int, width);
        VirtualClock clock;
        Window window(QSize(width, 568));
        window.show();
        QStringList images;
        QStringList titles;
        for (int i = 0; i < pictures; ++i) {
            images << QStringLiteral("p%1").arg(i);
            titles << QStringLiteral("第%1条：战队赛前瞻与看点分析").arg(i + 1);
        }
        auto *banner = new JVBannerView(QRectF(0, 0, width, 160), &window);
        banner->bindImageNameArray(images, false, titles);
        banner->show();
        const QColor orange(255, 168, 0);
        for (const int picture : {0, pictures / 2, pictures - 1}) {
            // With more than one picture, page 0 is the front copy, so picture i sits at page i +
            // 1. For example, picture 9 of 18 at width 320 is at offset 3200. A single picture has
            // no copies and stays at offset 0.
            banner->scrollView()->setContentOffset(QPointF((pictures > 1 ? picture + 1 : 0) * width, 0));
            // Setting the offset directly gives no end-of-scroll signal, so the handler is called
            // here as a finished swipe would call it.
            banner->scrollViewDidEndDecelerating();
            // At least "第N条：战队" of the title is drawn.
            const QString shown = banner->titleLabel()->displayedText().trimmed().remove(QChar(0x2026));
            QVERIFY2(shown.size() >= 6, qPrintable(shown));
            // The shown text must be the start of this picture's own title, not of a neighbour's.
            // At least six characters must remain once the spaces and the ellipsis are removed.
            QVERIFY(titles.at(picture).startsWith(shown));
            PageControl *dots = banner->pageControl();
            if (pictures == 1) {
                QVERIFY(!dots);
                continue;
            }
            QCOMPARE(dots->currentPage(), picture);
            // The dots sit in the right half of the banner, which leaves the left half to the
            // title.
            QVERIFY(dots->geometry().left() > width / 2);
            // dotRect is in the page control's coordinates. It is moved by the control's origin in
            // the window to check it against the window's rectangle and its grabbed pixels.
            const QRect dot =
                dots->dotRect(picture).toAlignedRect().translated(dots->mapTo(&window, QPoint()));
            QVERIFY(window.rect().contains(dot));
            const QImage grab = window.grab().toImage();
            // The current dot is drawn in this orange. Reading the pixel at the dot's centre
            // proves the dot is painted where dotRect says it is.
            QCOMPARE(grab.pixelColor(dot.center()), orange);
        }
    }

    // A click beside the current dot turns the pictures with it, to the right one page on, to the left
    // one back; left of the first dot nothing turns.
    void clickingADotTurnsThePictures()
    {
        VirtualClock clock;
        Window window(QSize(320, 568));
        window.show();
        QStringList images;
        for (int i = 0; i < 30; ++i)
            images << QStringLiteral("p%1").arg(i);
        auto *banner = new JVBannerView(QRectF(0, 0, 320, 160), &window);
        banner->bindImageNameArray(images, false, {});
        banner->show();
        PageControl *dots = banner->pageControl();
        PointerDrag pointer(&window);
        // The point is 8 px right or left of the current dot's centre, in window coordinates. It
        // is worked out again before each click because the current page moves.
        const auto beside = [&](int side) {
            const QPointF centre = dots->dotRect(dots->currentPage()).center();
            return dots->mapTo(&window, (centre + QPointF(side * 8, 0)).toPoint());
        };
        const QList<int> sides = {1, 1, -1, -1, -1};
        // A trace from page 0: right gives 1, right gives 2, left gives 1, left gives 0. A last
        // left at 0 stays 0 and does not wrap to the last picture.
        const QList<int> expected = {1, 2, 1, 0, 0};
        for (int i = 0; i < sides.size(); ++i) {
            pointer.click(beside(sides.at(i)));
            // The extra 50 ms lets the step animation finish on the virtual clock before the
            // check.
            clock.advance(JVBannerView::kStepAnimationMs + 50);
            QCOMPARE(dots->currentPage(), expected.at(i));
            // Real picture p sits at offset (p + 1) * 320 because of the front copy.
            QCOMPARE(banner->scrollView()->contentOffset(), QPointF((expected.at(i) + 1) * 320, 0));
        }
    }

    void autoScrollingComesBackToTheFirstAfter24Seconds()
    {
        VirtualClock clock;
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({"a", "b", "c"}, true, kTitles);
        const QList<int> expectedPages = {1, 2, 0};
        for (int step = 0; step < 3; ++step) {
            clock.advance(8000);
            clock.advance(400); // the 0.3 s step animation
            // The third step lands on the back copy, at offset 4 * 320. The banner then jumps back
            // to picture 0.
            QCOMPARE(banner.pageControl()->currentPage(), expectedPages.at(step));
            QCOMPARE(banner.titleLabel()->text(), QStringLiteral("   ") + kTitles.at(expectedPages.at(step)));
        }
        // Through the back copy and the jump: on the first real picture again.
        QCOMPARE(banner.scrollView()->contentOffset(), QPointF(320, 0));
    }

    void swipingBackFromTheFirstShowsTheLast()
    {
        VirtualClock clock;
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({"a", "b", "c"}, false, kTitles);
        banner.scrollView()->setContentOffset(QPointF(0, 0)); // on the front copy
        banner.scrollViewDidEndDecelerating();
        // The front copy stands for the last picture, so the banner jumps to that picture's real
        // page: 3 * 320 = 960.
        QCOMPARE(banner.scrollView()->contentOffset(), QPointF(3 * 320, 0));
        QCOMPARE(banner.pageControl()->currentPage(), 2);
        QCOMPARE(banner.titleLabel()->text(), QStringLiteral("   第三条"));
    }

    void theJumpUsesTheRoundedPage_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("settled");
        QTest::addColumn<int>("dot");
        // 1280.4 / 320 rounds to page 4, the back copy, which settles at 320 with dot 0. 1279.6
        // also rounds to 4. 0.3 rounds to page 0, the front copy, which settles at 960 with dot 2.
        // 639.5 rounds to page 2, which is snapped to 640 with dot 1.
        QTest::newRow("a fraction past the back copy") << 4 * 320 + 0.4 << 320.0 << 0;
        QTest::newRow("a fraction short of the back copy") << 4 * 320 - 0.4 << 320.0 << 0;
        QTest::newRow("a fraction past the front copy") << 0.3 << 3 * 320.0 << 2;
        QTest::newRow("a fraction short of page 2") << 2 * 320 - 0.5 << 2 * 320.0 << 1;
    }
    void theJumpUsesTheRoundedPage()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, settled);
        QFETCH(int, dot);
        // Auto scrolling is off, so no clock is needed here.
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({"a", "b", "c"}, false, kTitles);
        banner.scrollView()->setContentOffset(QPointF(offset, 0));
        banner.scrollViewDidEndDecelerating();
        QCOMPARE(banner.scrollView()->contentOffset(), QPointF(settled, 0));
        QCOMPARE(banner.pageControl()->currentPage(), dot);
    }

    void tapsReportTheRealIndex()
    {
        Taps taps;
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.setDelegate(&taps);
        banner.bindImageNameArray({"a", "b", "c"}, false, kTitles);
        for (ImageView *page : banner.imageViewArray())
            banner.presseImageAtIndex(page);
        // The pages in order are the front copy of c, then a, b, c, and the back copy of a. Each
        // copy reports the index of the real picture.
        QCOMPARE(taps.indices, QList<int>({2, 0, 1, 2, 0}));
    }

    void onePictureHasNoIndicatorNoCopiesNoTimer()
    {
        VirtualClock clock;
        Taps taps;
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.setDelegate(&taps);
        // One picture with auto scrolling asked for gets no copies, no timer and no scrolling.
        banner.bindImageNameArray({"a"}, true, {"唯一"});
        QCOMPARE(banner.imageViewArray().size(), 1);
        QVERIFY(!banner.pageControl());
        // The timer id stays 0 when no timer was started.
        QCOMPARE(banner.autoScrollTimer(), Scheduler::TimerId(0));
        QVERIFY(!banner.autoScrollEnable());
        QVERIFY(!banner.scrollView()->isScrollEnabled());
        QCOMPARE(banner.titleLabel()->text(), QStringLiteral("   唯一"));
        banner.presseImageAtIndex(banner.imageViewArray().first());
        QCOMPARE(taps.indices, QList<int>({0}));
        // Twenty seconds covers more than two 8 s intervals, yet the page never moves.
        clock.advance(20000);
        QCOMPARE(banner.scrollView()->contentOffset(), QPointF(0, 0));
    }

    void emptyBindAddsNothingAndStopsAnEarlierTimer()
    {
        VirtualClock clock;
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({"a", "b"}, true, {"一", "二"});
        const Scheduler::TimerId timer = banner.autoScrollTimer();
        QVERIFY(Scheduler::isPending(timer));
        // An empty bind with auto scrolling cancels the earlier timer. It does not touch the four
        // pages of the two-picture bind.
        banner.bindImageNameArray({}, true, {});
        QVERIFY(!Scheduler::isPending(timer));
        QCOMPARE(banner.imageViewArray().size(), 4);
        banner.bindImageNameArray({}, false, {});
        // Without auto scrolling, an empty bind leaves no timer at all.
        QCOMPARE(banner.autoScrollTimer(), Scheduler::TimerId(0));
    }

    void fewerTitlesThanPicturesArePadded()
    {
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({"a", "b", "c"}, false, {"只有一条"});
        // One title for three pictures is padded with empty strings to three. The copies then give
        // "", 只有一条, "", "", 只有一条.
        QCOMPARE(banner.titles(), QStringList({"", "只有一条", "", "", "只有一条"}));
        banner.scrollView()->setContentOffset(QPointF(3 * 320, 0));
        banner.scrollViewDidEndDecelerating();
        // Landing on the third picture (offset 960) shows only the three-space prefix.
        QCOMPARE(banner.titleLabel()->text(), QStringLiteral("   "));
        JVBannerView extra(QRectF(0, 0, 320, 160));
        extra.bindImageNameArray({"a", "b"}, false, {"一", "二", "三"});
        // Titles beyond the number of pictures are dropped: with two pictures, 三 never appears.
        QCOMPARE(extra.titles(), QStringList({"二", "一", "二", "一"}));
    }

    void aDestroyedBannersTimerIsGone()
    {
        VirtualClock clock;
        auto banner = std::make_unique<JVBannerView>(QRectF(0, 0, 320, 160));
        banner->bindImageNameArray({"a", "b", "c"}, true, kTitles);
        const Scheduler::TimerId timer = banner->autoScrollTimer();
        QVERIFY(Scheduler::isPending(timer));
        // 8100 ms is past the first 8 s firing and inside its step animation.
        clock.advance(8100); // in the middle of a step
        banner.reset();
        QVERIFY(!Scheduler::isPending(timer));
        // The clock runs well past several intervals after the banner is destroyed. Nothing the
        // banner scheduled may still fire.
        clock.advance(30000);
    }

    void rebindingReplacesThePagesAndTheTimer()
    {
        VirtualClock clock;
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({"a", "b", "c"}, true, kTitles);
        const Scheduler::TimerId first = banner.autoScrollTimer();
        banner.bindImageNameArray({"d", "e"}, true, {"四", "五"});
        QVERIFY(!Scheduler::isPending(first));
        QVERIFY(Scheduler::isPending(banner.autoScrollTimer()));
        QCOMPARE(banner.imageViewArray().size(), 4);
        // Counting the content view's direct ImageView children checks that the first bind's five
        // pages were removed as widgets. Leaving the array is not enough.
        QCOMPARE(banner.scrollView()
                     ->contentView()
                     ->findChildren<ImageView *>(QString(), Qt::FindDirectChildrenOnly)
                     .size(),
                 4);
        QCOMPARE(banner.pageControl()->numberOfPages(), 2);
    }

    // Thousands of pictures: only the pages around the one shown are widgets, made and dropped as the
    // banner moves; steps, landings and taps work as with a few.
    void manyPicturesMakeOnlyThePagesNearTheScreen()
    {
        VirtualClock clock;
        Taps taps;
        QStringList images;
        for (int i = 0; i < 40000; ++i)
            images << QStringLiteral("p%1").arg(i);
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.setDelegate(&taps);
        banner.bindImageNameArray(images, true, {});
        // 40000 pictures plus the two copies give 40002 pages.
        QCOMPARE(banner.scrollView()->contentSize(), QSizeF(40002 * 320, 160));
        const auto madePages = [&banner] {
            // Pages that were let go are deleted through posted DeferredDelete events. These are
            // delivered before counting so that dropped pages are not counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return banner.scrollView()
                ->contentView()
                ->findChildren<ImageView *>(QString(), Qt::FindDirectChildrenOnly)
                .size();
        };
        // The upper bound is kPagesMadeAround pages on each side of the shown one, plus two.
        const int most = 2 * JVBannerView::kPagesMadeAround + 2;
        QVERIFY(madePages() <= most);
        clock.advance(8000);
        clock.advance(400);
        QCOMPARE(banner.pageControl()->currentPage(), 1);
        // After one step the banner shows page 2, and the page kPagesMadeAround further on already
        // exists.
        QVERIFY(banner.pageAt(2 + JVBannerView::kPagesMadeAround));

        // A landing far on: the pages there are made, the old ones are gone.
        banner.scrollView()->setContentOffset(QPointF(30000 * 320, 0));
        banner.scrollViewDidEndDecelerating();
        QCOMPARE(banner.pageControl()->currentPage(), 29999);
        // Page 2 is far behind the new position, so pageAt returns no widget for it.
        QVERIFY(!banner.pageAt(2));
        QVERIFY(madePages() <= most);
        banner.presseImageAtIndex(banner.pageAt(30000));
        // Through the front copy to the last picture.
        banner.scrollView()->setContentOffset(QPointF(0, 0));
        banner.scrollViewDidEndDecelerating();
        QCOMPARE(banner.pageControl()->currentPage(), 39999);
        banner.presseImageAtIndex(banner.pageAt(40000));
        QCOMPARE(taps.indices, QList<int>({29999, 39999}));
        QVERIFY(madePages() <= most);
    }

    // Before the first content has painted, a banner fetches only the picture on screen.
    void onlyThePictureOnScreenLoadsBeforeTheFirstPaint()
    {
        // The first-paint gate is closed again, whatever earlier tests did, so only the on-screen
        // picture may load.
        FirstPaint::resetForTesting();
        PortalPictures pictures;
        QVERIFY(pictures.portal.isRunning());
        PortalFixture &portal = pictures.portal;
        const QString cache = portal->baseUrl(Portal::Service::Cache);
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray(
            {cache + "/pic/640x350/b1.jpg", cache + "/pic/640x350/b2.jpg", cache + "/pic/640x350/b3.jpg"},
            false, {});
        const QList<ImageView *> pages = banner.imageViewArray();
        QCOMPARE(pages.size(), 5);
        // Page 1 is on screen at offset 320. QTRY keeps the event loop running until its picture
        // arrives.
        QTRY_VERIFY(pages.at(1)->hasImage());
        QCOMPARE(portal->requests(Portal::Service::Cache).size(), 1);
        QVERIFY(!pages.at(2)->hasImage());

        // Opening the gate lets the other pages near the screen load.
        FirstPaint::open();
        QTRY_VERIFY(pages.at(2)->hasImage() && pages.at(3)->hasImage() && pages.at(0)->hasImage());
        // Only three requests in all: page 0 and page 3 share b3.jpg, and the back copy shares
        // b1.jpg with page 1.
        QCOMPARE(portal->requests(Portal::Service::Cache).size(), 3);
        // The test waits until no load is active before the fixture and the cache folder go out of
        // scope.
        QTRY_COMPARE(ImageLoader::shared()->activeLoadCount(), 0);
    }

    // Pictures cut off on their way (a GIF, a JPEG closed with its end marker, a PNG) leave their
    // pages empty and nothing of them in the image cache; the whole picture beside them shows.
    void cutPicturesShowNothingAndAreNotKept()
    {
        FirstPaint::open();
        PortalPictures pictures;
        QVERIFY(pictures.portal.isRunning());
        PortalFixture &portal = pictures.portal;
        PictureFactory factory;
        const QByteArray gif = factory.picture("banner", 640, 350, "gif");
        const QByteArray jpeg = factory.picture("banner", 640, 350, "jpg");
        const QByteArray png = factory.picture("banner", 640, 350, "png");
        // Half of the bytes are served with the right content type, so the cut only shows when the
        // picture is decoded.
        portal->setFailure("/pic/cut.gif", Portal::Failure::custom(gif.left(gif.size() / 2), "image/gif"));
        portal->setFailure("/pic/cut.jpg",
                           Portal::Failure::custom(jpeg.left(jpeg.size() / 2) + "\xff\xd9", "image/jpeg"));
        portal->setFailure("/pic/cut.png", Portal::Failure::custom(png.left(png.size() / 2), "image/png"));
        const QString cache = portal->baseUrl(Portal::Service::Cache);
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({cache + "/pic/cut.gif", cache + "/pic/cut.jpg", cache + "/pic/cut.png",
                                   cache + "/pic/640x350/w.jpg"},
                                  false, {});
        // Four pictures give six pages. Offset 960 shows page 3, so every page is near enough to
        // load.
        banner.scrollView()->setContentOffset(QPointF(3 * 320, 0));
        const QList<ImageView *> pages = banner.imageViewArray();
        QCOMPARE(pages.size(), 6);
        QTRY_VERIFY(pages.at(4)->hasImage());
        QTRY_COMPARE(ImageLoader::shared()->activeLoadCount(), 0);
        // There is one request per distinct URL. The front copy of w.jpg and the back copy of
        // cut.gif share their pictures' URLs.
        QCOMPARE(portal->requests(Portal::Service::Cache).size(), 4);
        for (int page = 1; page <= 3; ++page)
            QVERIFY2(!pages.at(page)->hasImage(), qPrintable(QString::number(page)));
        QDir disk(pictures.disk.path());
        // Only w.jpg reached the disk cache. None of the three cut pictures left a file.
        QCOMPARE(disk.entryList(QDir::Files).size(), 1);
        QVERIFY(ImageLoader::isWhole(ImageLoader::shared()->cachedBytes(cache + "/pic/640x350/w.jpg")));
    }

    void picturesComeFromThePortalOrTheResourcesOnly()
    {
        FirstPaint::open();
        PortalPictures pictures;
        QVERIFY(pictures.portal.isRunning());
        PortalFixture &portal = pictures.portal;
        const QString cache = portal->baseUrl(Portal::Service::Cache);
        QString upperScheme = cache;
        // The scheme is written in upper case and must still be taken as the portal's address.
        upperScheme.replace("http://", "HTTP://");
        JVBannerView banner(QRectF(0, 0, 320, 160));
        banner.bindImageNameArray({cache + "/pic/640x350/b1.jpg", upperScheme + "/pic/640x350/b2.png",
                                   "/etc/hostname", "file:///etc/hostname", "tabs/news"},
                                  false, {});
        // In the middle, all seven pages are near enough to be made.
        banner.scrollView()->setContentOffset(QPointF(3 * 320, 0));
        const QList<ImageView *> pages = banner.imageViewArray();
        // Five pictures give seven pages.
        QCOMPARE(pages.size(), 7);
        QTRY_VERIFY(pages.at(1)->hasImage());
        QTRY_VERIFY(pages.at(2)->hasImage());
        QVERIFY(!pages.at(3)->hasImage()); // never read as a file
        QVERIFY(!pages.at(4)->hasImage());
        // "tabs/news" is looked up among the resources as ":/tabs/news.svg". The page shows a
        // picture exactly when that resource exists.
        QVERIFY(pages.at(5)->hasImage() == QFile::exists(":/tabs/news.svg"));
        // Only the two portal URLs were requested. The other three names made no network request.
        QCOMPARE(portal->requests(Portal::Service::Cache).size(), 2);
        QTRY_COMPARE(ImageLoader::shared()->activeLoadCount(), 0);
    }
};

// QTEST_MAIN supplies main, which runs every private slot of TestBanner as a test function.
QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
