// The page view controller: pages from a data source, swipes on the paging scroll view with the
// appearance calls they start, complete or undo, pages set by code, and who owns the pages.
#include "Foundation/Scheduler.h"
#include "UI/PageViewController.h"
#include "UI/PageViewControllerDataSource.h"
#include "UI/ScrollView.h"
#include "UI/Window.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {
// Logs each appearance callback as "index:event" into a list shared with the test, so the tests
// can compare exact call orders.
class Page : public ViewController
{
    Q_OBJECT
public:
    Page(int index, QStringList *log, QObject *parent = nullptr)
        : ViewController(parent), index(index), m_log(log)
    {}
    void viewWillAppear(bool) override { *m_log << QStringLiteral("%1:willAppear").arg(index); }
    void viewDidAppear(bool) override { *m_log << QStringLiteral("%1:didAppear").arg(index); }
    void viewWillDisappear(bool) override { *m_log << QStringLiteral("%1:willDisappear").arg(index); }
    void viewDidDisappear(bool) override { *m_log << QStringLiteral("%1:didDisappear").arg(index); }

    // The data source finds neighbours by stepping this index by one in either direction.
    const int index;

private:
    // Not owned; it points at the test's log.
    QStringList *m_log;
};

// Pages 0 .. count-1, either made afresh on every question (no parent) or kept by the data source
// (parented to its holder).
class Pages : public PageViewControllerDataSource
{
public:
    // With keep, all pages are made once and owned by holder, so they outlive any pager that
    // adopts them; without it, each answer is a new page with no parent.
    Pages(int count, bool keep, QStringList *log) : m_count(count), m_keep(keep), m_log(log)
    {
        if (keep)
            for (int i = 0; i < count; ++i)
                kept << new Page(i, log, &holder);
    }

    // nullptr outside 0..count-1 is how the data source marks the first and last page; made counts
    // only non-null answers.
    Page *page(int index)
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        ++made;
        // Kept pages are returned through their QPointer, so the same object comes back on every
        // question.
        return m_keep ? kept[index].data() : new Page(index, m_log);
    }
    // Each question is recorded before it is answered, so tests can check which neighbours the
    // pager asks for and in what order.
    ViewController *viewControllerBeforeViewController(PageViewController *, ViewController *vc) override
    {
        asked << QStringLiteral("before %1").arg(static_cast<Page *>(vc)->index);
        return page(static_cast<Page *>(vc)->index - 1);
    }
    ViewController *viewControllerAfterViewController(PageViewController *, ViewController *vc) override
    {
        asked << QStringLiteral("after %1").arg(static_cast<Page *>(vc)->index);
        return page(static_cast<Page *>(vc)->index + 1);
    }

    // Owns the kept pages; its parent link is what the ownership tests check after a pager lets
    // go.
    QObject holder;
    // QPointer entries become null if a page is deleted, which the tests use to detect deletion.
    QList<QPointer<Page>> kept;
    QStringList asked;
    int made = 0;

private:
    int m_count;
    bool m_keep;
    QStringList *m_log;
};

// -1 when nothing is shown; otherwise the index of the first shown page.
int currentIndex(PageViewController *pager)
{
    return pager->viewControllers().isEmpty() ? -1
                                              : static_cast<Page *>(pager->viewControllers().first())->index;
}
} // namespace

class TestPageViewController : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    // Shared with every Page; init and showPager clear it, so each test sees only the calls that
    // follow.
    QStringList log;

    // A pager on screen in a 320 pt window, showing page `start` of `pages`.
    PageViewController *showPager(Window &window, Pages &pages, int start = 0)
    {
        // The pager has no QObject parent here; per keptPagesGoBackToTheirOwner, it goes away with
        // the window it roots.
        auto *pager = new PageViewController;
        pager->setDataSource(&pages);
        pager->setViewControllers({pages.page(start)}, PageViewController::NavigationDirection::Forward,
                                  false);
        window.setRootViewController(pager);
        window.show();
        // Runs the scheduled work so that the first appearance finishes before the log and the
        // questions are cleared.
        clock->flush();
        log.clear();
        pages.asked.clear();
        return pager;
    }

    // A drag from x0 through the given points (30 ms apart), released at the last one.
    void swipe(PageViewController *pager, const QList<qreal> &xs, bool release = true)
    {
        ScrollView *scroll = pager->scrollView();
        // Event times advance with the clock: for {300, 250, 180, 100} the moves come at +30, +60
        // and +90 ms and the release at +120, and the 80 pt last step sets the release speed.
        qint64 t = clock->now();
        scroll->beginDrag(QPointF(xs.first(), 300), t);
        for (int i = 1; i < xs.size(); ++i) {
            t += 30;
            clock->advance(30);
            scroll->dragTo(QPointF(xs[i], 300), t);
        }
        if (release) {
            clock->advance(30);
            scroll->endDrag(QPointF(xs.last(), 300), t + 30);
        }
    }

private slots:
    void init()
    {
        // A new VirtualClock for each test, so no timer or time left over from the previous test
        // carries in.
        clock.emplace();
        log.clear();
    }
    void cleanup() { clock.reset(); }

    void firstPageAppearsWithItsNeighboursBesideIt()
    {
        Window window(QSize(320, 568));
        Pages pages(3, true, &log);
        auto *pager = new PageViewController;
        pager->setDataSource(&pages);
        pager->setViewControllers({pages.page(1)}, PageViewController::NavigationDirection::Forward, false);
        // setViewControllers asks for both neighbours at once, before the pager is even on screen.
        QCOMPARE(pages.asked, QStringList({"before 1", "after 1"}));
        window.setRootViewController(pager);
        window.show();
        clock->flush();
        QCOMPARE(log, QStringList({"1:willAppear", "1:didAppear"}));
        QCOMPARE(currentIndex(pager), 1);
        // The neighbours hold their slots beside it; their views load only when a swipe uncovers them.
        QVERIFY(!pages.kept[0]->isViewLoaded() && !pages.kept[2]->isViewLoaded());
        QCOMPARE(pages.kept[0]->appearanceState(), ViewController::AppearanceState::Disappeared);
        ScrollView *scroll = pager->scrollView();
        // Three 320 pt slots with the current page in the middle at offset 320.
        QCOMPARE(scroll->contentSize(), QSizeF(960, 568));
        QCOMPARE(scroll->contentOffset(), QPointF(320, 0));
        // Moving the finger left by 10 pt uncovers page 2, which loads only then and takes the
        // slot at x 640.
        swipe(pager, {200, 190}, false);
        QVERIFY(!pages.kept[0]->isViewLoaded() && pages.kept[2]->isViewLoaded());
        QCOMPARE(scroll->contentFrame(pages.kept[2]->view()), QRectF(640, 0, 320, 568));
        QVERIFY(pages.kept[2]->view()->isVisible());
    }

    void abandonedSwipeUndoesTheAppearance()
    {
        Window window(QSize(320, 568));
        Pages pages(3, true, &log);
        PageViewController *pager = showPager(window, pages, 1);
        QSignalSpy finished(pager, &PageViewController::didFinishAnimating);

        swipe(pager, {200, 190}, false);
        // As soon as the content moves toward the next page, its appearance begins.
        QCOMPARE(log, QStringList({"1:willDisappear", "2:willAppear"}));
        // A further move in the same direction adds no calls.
        pager->scrollView()->dragTo(QPointF(160, 300), clock->now() + 30);
        QCOMPARE(log.size(), 2);
        // Back to the start and let go: abandoned.
        pager->scrollView()->dragTo(QPointF(200, 300), clock->now() + 200);
        pager->scrollView()->endDrag(QPointF(200, 300), clock->now() + 400);
        clock->advance(500);
        QCOMPARE(log, QStringList({"1:willDisappear", "2:willAppear", "2:willDisappear", "1:willAppear",
                                   "2:didDisappear", "1:didAppear"}));
        QCOMPARE(currentIndex(pager), 1);
        QCOMPARE(pages.kept[1]->appearanceState(), ViewController::AppearanceState::Appeared);
        QCOMPARE(pages.kept[2]->appearanceState(), ViewController::AppearanceState::Disappeared);
        QCOMPARE(finished.size(), 1);
        // didFinishAnimating's arguments are finished, previous pages and completed; here
        // completed is false and the previous page is still page 1.
        QCOMPARE(finished[0][2].toBool(), false);
        QCOMPARE(finished[0][1].value<QList<ViewController *>>(), QList<ViewController *>{pages.kept[1]});
    }

    void swipeReleasedShortOfHalfSnapsBack()
    {
        Window window(QSize(320, 568));
        Pages pages(3, true, &log);
        PageViewController *pager = showPager(window, pages, 1);
        QSignalSpy finished(pager, &PageViewController::didFinishAnimating);
        // A slow drag of 100 pt toward the previous page, released: it snaps back.
        QList<qreal> xs;
        // 21 points 5 pt apart, 30 ms each: 100 pt in total, short of half of 320, and slow, so
        // the page snaps back to page 1.
        for (qreal x = 100; x <= 200; x += 5)
            xs << x;
        swipe(pager, xs);
        QCOMPARE(log, QStringList({"1:willDisappear", "0:willAppear"}));
        clock->advance(400);
        QCOMPARE(log.mid(2),
                 QStringList({"0:willDisappear", "1:willAppear", "0:didDisappear", "1:didAppear"}));
        QCOMPARE(pager->scrollView()->contentOffset(), QPointF(320, 0));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][2].toBool(), false);
    }

    void completedSwipeMovesOnAndAsksForNewNeighbours()
    {
        Window window(QSize(320, 568));
        Pages pages(3, true, &log);
        PageViewController *pager = showPager(window, pages, 0);
        QSignalSpy finished(pager, &PageViewController::didFinishAnimating);

        // A 200 pt leftward move ending at 80 pt per 30 ms carries past half, so the swipe
        // completes to page 1.
        swipe(pager, {300, 250, 180, 100});
        QCOMPARE(log, QStringList({"0:willDisappear", "1:willAppear"}));
        QCOMPARE(finished.size(), 0); // not before it has settled
        clock->advance(400);
        QCOMPARE(log, QStringList({"0:willDisappear", "1:willAppear", "0:didDisappear", "1:didAppear"}));
        QCOMPARE(currentIndex(pager), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(finished[0][1].value<QList<ViewController *>>(), QList<ViewController *>{pages.kept[0]});
        QCOMPARE(finished[0][2].toBool(), true);
        // Once settled, only the new page's neighbours are asked for.
        QCOMPARE(pages.asked, QStringList({"before 1", "after 1"}));
        // Laid out again around the new page.
        QCOMPARE(pager->scrollView()->contentOffset(), QPointF(320, 0));
        QCOMPARE(pager->scrollView()->contentSize(), QSizeF(960, 568));
    }

    void directionChangeMidSwipeSwitchesTheAppearingPage()
    {
        Window window(QSize(320, 568));
        Pages pages(3, true, &log);
        PageViewController *pager = showPager(window, pages, 1);
        QSignalSpy finished(pager, &PageViewController::didFinishAnimating);
        // 160 to 140 heads for page 2, then 140 to 180 crosses the start toward page 0: page 2's
        // appearance is fully undone before page 0's begins.
        swipe(pager, {160, 140, 180}, false);
        QCOMPARE(log, QStringList({"1:willDisappear", "2:willAppear", "2:willDisappear", "1:willAppear",
                                   "2:didDisappear", "1:didAppear", "1:willDisappear", "0:willAppear"}));
        // Released 20 pt toward page 0, after a long pause, so it snaps back to page 1.
        pager->scrollView()->endDrag(QPointF(160, 300), clock->now() + 500);
        clock->advance(400);
        QCOMPARE(currentIndex(pager), 1);
        QCOMPARE(log.mid(8),
                 QStringList({"0:willDisappear", "1:willAppear", "0:didDisappear", "1:didAppear"}));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][2].toBool(), false);
    }

    void swipePastTheEndStartsNothing()
    {
        Window window(QSize(320, 568));
        Pages pages(2, true, &log);
        PageViewController *pager = showPager(window, pages, 0);
        QSignalSpy finished(pager, &PageViewController::didFinishAnimating);
        // Page 0 has no predecessor, so dragging right produces no appearance calls and no finish
        // signal.
        swipe(pager, {100, 150, 250}); // toward a page before the first
        clock->advance(1000);
        QVERIFY(log.isEmpty());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(currentIndex(pager), 0);
        // Offset 0, because there is no slot before the first page.
        QCOMPARE(pager->scrollView()->contentOffset(), QPointF(0, 0));
    }

    void offScreenSwipeChangesPagesWithoutAppearance()
    {
        Window window(QSize(320, 568));
        Pages pages(3, true, &log);
        PageViewController *pager = showPager(window, pages, 0);
        // Hiding the window makes the current page disappear at once; swipes made while hidden
        // change the page with no appearance calls but still report finishing.
        window.hide();
        QCOMPARE(log, QStringList({"0:willDisappear", "0:didDisappear"}));
        log.clear();
        QSignalSpy finished(pager, &PageViewController::didFinishAnimating);
        swipe(pager, {300, 250, 180, 100});
        clock->advance(400);
        QVERIFY(log.isEmpty());
        QCOMPARE(currentIndex(pager), 1);
        QCOMPARE(finished.size(), 1);
        window.show();
        QCOMPARE(log, QStringList({"1:willAppear", "1:didAppear"}));
    }

    void pagesSetByCode_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("at once") << false;
        QTest::newRow("sliding") << true;
    }
    void pagesSetByCode()
    {
        QFETCH(bool, animated);
        Window window(QSize(320, 568));
        Pages pages(5, true, &log);
        PageViewController *pager = showPager(window, pages, 0);
        QSignalSpy finished(pager, &PageViewController::didFinishAnimating);
        int completions = 0;
        // Each completion adds 1 when done is true and 100 when it is false, so a total of 1 means
        // exactly one call, made with true.
        pager->setViewControllers({pages.kept[3]}, PageViewController::NavigationDirection::Forward, animated,
                                  [&](bool done) { completions += done ? 1 : 100; });
        if (animated) {
            QCOMPARE(log, QStringList({"0:willDisappear", "3:willAppear"}));
            QCOMPARE(completions, 0);
            // Scrolling is switched off for the length of the slide.
            QVERIFY(!pager->scrollView()->isScrollEnabled()); // no swipe while it slides
            clock->advance(400);
        }
        QCOMPARE(log, QStringList({"0:willDisappear", "3:willAppear", "0:didDisappear", "3:didAppear"}));
        QCOMPARE(completions, 1);
        QCOMPARE(currentIndex(pager), 3);
        QVERIFY(pager->scrollView()->isScrollEnabled());
        QCOMPARE(pager->scrollView()->contentOffset(), QPointF(320, 0)); // page 2 lies before it
        QCOMPARE(finished.size(), 0);                                    // only swipes report
        // Setting the page on show again changes nothing.
        log.clear();
        // The page already on show with the opposite direction: no appearance calls at all.
        pager->setViewControllers({pages.kept[3]}, PageViewController::NavigationDirection::Reverse,
                                  animated);
        clock->advance(400);
        QVERIFY(log.isEmpty());
    }

    void freshPagesAreDeletedWhenTheyLeave()
    {
        Window window(QSize(320, 568));
        // Without keep, every question returns a new page with no parent.
        Pages pages(4, false, &log);
        PageViewController *pager = showPager(window, pages, 0);
        QPointer<ViewController> first = pager->viewControllers().first();
        // Page 0 has no predecessor, so only page 0 and page 1 are children.
        QCOMPARE(pager->childViewControllers().size(), 2); // page 0 and page 1
        swipe(pager, {300, 250, 180, 100});
        clock->advance(400);
        QCOMPARE(currentIndex(pager), 1);
        // Pages are made afresh for the new neighbours; the ones no longer laid out are gone.
        QCOMPARE(pager->childViewControllers().size(), 3); // page 1, a new page 0, a new page 2
        QVERIFY(!pager->childViewControllers().contains(first));
        // Pages that leave are deleted through deferred deletion, so the posted events are sent
        // before the QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first); // the old page 0 was not handed back by the data source
        QCOMPARE(pager->childViewControllers().size(), 3);
    }

    // The pager may go away at any point of a swipe; the pages it kept go back to their holder.
    void pagerDeletedMidSwipe_data()
    {
        QTest::addColumn<int>("when");
        QTest::newRow("while dragging") << 0;
        QTest::newRow("while settling") << 1;
        QTest::newRow("when the swipe finishes") << 2;
    }
    // 0 deletes while the finger is still down, 1 deletes 50 ms into deceleration after the
    // release, and 2 deletes from the pager's own didFinishAnimating handler.
    void pagerDeletedMidSwipe()
    {
        QFETCH(int, when);
        Pages pages(3, true, &log);
        Window window(QSize(320, 568));
        QPointer<PageViewController> pager = showPager(window, pages, 1);
        if (when == 2)
            connect(pager, &PageViewController::didFinishAnimating, [&] { delete pager.data(); });
        // Released only when the pager is not deleted mid-drag.
        swipe(pager, {300, 250, 180, 100}, when != 0);
        if (when == 0) {
            delete pager.data();
            QVERIFY(!pager);
        } else if (when == 1) {
            clock->advance(50);
            QVERIFY(pager->scrollView()->isDecelerating());
            delete pager.data();
        }
        clock->advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pager);
        // In every case, each kept page survives, owned by holder and with no parent view
        // controller.
        for (const QPointer<Page> &page : std::as_const(pages.kept)) {
            QVERIFY(page);
            QCOMPARE(page->parent(), &pages.holder);
            QVERIFY(!page->parentViewController());
        }
    }

    void keptPagesGoBackToTheirOwner()
    {
        // Declared outside the block, so the pages outlive the window and the pager.
        Pages pages(4, true, &log);
        {
            Window window(QSize(320, 568));
            PageViewController *pager = showPager(window, pages, 0);
            swipe(pager, {300, 250, 180, 100});
            clock->advance(400);
            // Two completed swipes go from 0 to 1 to 2, so page 0 is no longer a neighbour and
            // leaves the pager.
            swipe(pager, {300, 250, 180, 100});
            clock->advance(400);
            QCOMPARE(currentIndex(pager), 2);
            // Deferred deletions are sent first, so the check shows that the kept page was handed
            // back to its holder, not merely waiting to be deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(pages.kept[0]); // left the pager: back with its holder
            QCOMPARE(pages.kept[0]->parent(), &pages.holder);
            QVERIFY(!pages.kept[0]->parentViewController());
        }
        // The pager is gone with its window; the pages it held stay with their holder.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<Page> &page : std::as_const(pages.kept)) {
            QVERIFY(page);
            QCOMPARE(page->parent(), &pages.holder);
        }
    }
};

// A full application object, because the tests show Windows.
QTEST_MAIN(TestPageViewController)
#include "tst_pageviewcontroller.moc"
