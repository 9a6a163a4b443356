/*
 * Tests NavigationController, presentation, the navigation bar and the tab bar through screens
 * that write every lifecycle call into a shared log as "name:event". Each test builds a Window and
 * sets a navigation controller, sometimes inside a TabBarController, as its root. It then pushes,
 * pops, presents or drags, and compares the log and the view geometry with the expected result.
 * Animated transitions run on a VirtualClock: will-calls are expected at once, and did-calls only
 * after the clock passes the animation. Drags go through PointerDrag on the window, so the edge
 * strip, the pop gesture delegate and the views beneath get pointer input as the window delivers
 * it.
 */
#include "PointerDrag.h"
#include "ScreenTestHelpers.h"

#include "Foundation/Scheduler.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/InteractivePopGestureDelegate.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ScrollView.h"
#include "UI/TabBar.h"
#include "UI/TabBarController.h"
#include "UI/Window.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
using ScreenTestHelpers::flushDeletes;

// A screen that writes its life into a shared log as "name:event".
class Screen : public ViewController
{
public:
    // The title is set at construction, so bars and back buttons can show the screen's name.
    Screen(const QString &name, QStringList *log) : m_name(name), m_log(log) { setTitle(name); }
    // Each lifecycle override appends "name:event" to m_log. The log is not owned and must outlive
    // the screen.
    void viewDidLoad() override { *m_log << m_name + ":load"; }
    void viewWillAppear(bool) override { *m_log << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ":didDisappear"; }

private:
    QString m_name;
    QStringList *m_log;
};

// A screen that answers whether the edge drag may begin.
class GateScreen : public Screen, public InteractivePopGestureDelegate
{
public:
    using Screen::Screen;
    // Counts each time the controller asks and answers with allow, which stays false unless a test
    // sets it.
    bool gestureRecognizerShouldBegin() override
    {
        ++asked;
        return allow;
    }
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureKind) override { return true; }
    bool shouldBeRequiredToFailByGestureRecognizer(GestureKind) override { return false; }
    bool allow = false;
    int asked = 0;
};

// QTest sends mouse events to the widget it is given: find the one a real pointer would hit.
QWidget *hit(QWidget *window, const QPoint &pos)
{
    // childAt gives the deepest child under pos, or null when there is none; in that case the
    // window itself is the target.
    QWidget *child = window->childAt(pos);
    return child ? child : window;
}

// Shows the window with a navigation controller over the root screen.
NavigationController *showNavigation(Window &window, ViewController *root)
{
    // The controller becomes the window's root, so its top screen appears when the window shows.
    auto *navigation = new NavigationController(root);
    window.setRootViewController(navigation);
    window.show();
    return navigation;
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void transitionOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<QStringList>("atOnce");
        QTest::addColumn<QStringList>("afterAnimation");

        // atOnce lists the calls made during the operation itself, and afterAnimation those that
        // follow only once the animation ends. Unanimated rows expect both lists at once and
        // nothing later.
        const QStringList push{"B:load", "A:willDisappear", "B:willAppear"};
        const QStringList pushEnd{"A:didDisappear", "B:didAppear"};
        const QStringList pop{"B:willDisappear", "A:willAppear"};
        const QStringList popEnd{"B:didDisappear", "A:didAppear"};
        // Popping from C to the root logs only C and A: B sits in the middle of the stack, is
        // never on screen and hears nothing.
        const QStringList popRoot{"C:willDisappear", "A:willAppear"};
        const QStringList popRootEnd{"C:didDisappear", "A:didAppear"};
        const QStringList present{"P:load", "A:willDisappear", "P:willAppear"};
        // The completion runs after both did-calls, when presenting and when dismissing.
        const QStringList presentEnd{"A:didDisappear", "P:didAppear", "completion"};
        const QStringList dismiss{"P:willDisappear", "A:willAppear"};
        const QStringList dismissEnd{"P:didDisappear", "A:didAppear", "completion"};

        QTest::newRow("push") << "push" << false << push + pushEnd << QStringList();
        QTest::newRow("push animated") << "push" << true << push << pushEnd;
        QTest::newRow("pop") << "pop" << false << pop + popEnd << QStringList();
        QTest::newRow("pop animated") << "pop" << true << pop << popEnd;
        QTest::newRow("pop to root") << "popToRoot" << false << popRoot + popRootEnd << QStringList();
        QTest::newRow("pop to root animated") << "popToRoot" << true << popRoot << popRootEnd;
        QTest::newRow("present") << "present" << false << present + presentEnd << QStringList();
        QTest::newRow("present animated") << "present" << true << present << presentEnd;
        QTest::newRow("dismiss") << "dismiss" << false << dismiss + dismissEnd << QStringList();
        QTest::newRow("dismiss animated") << "dismiss" << true << dismiss << dismissEnd;
    }

    void transitionOrder()
    {
        QFETCH(QString, operation);
        QFETCH(bool, animated);
        QFETCH(QStringList, atOnce);
        QFETCH(QStringList, afterAnimation);

        VirtualClock clock;
        QStringList log;
        Window window;
        auto *a = new Screen("A", &log);
        auto *navigation = showNavigation(window, a);
        QPointer<Screen> b, c, p;
        // Pops need screens above A. These are pushed unanimated and the log is cleared below, so
        // only the tested operation is recorded.
        if (operation == "pop" || operation == "popToRoot") {
            b = new Screen("B", &log);
            navigation->pushViewController(b, false);
            if (operation == "popToRoot") {
                c = new Screen("C", &log);
                navigation->pushViewController(c, false);
            }
        }
        if (operation == "dismiss") {
            p = new Screen("P", &log);
            a->presentViewController(p, false);
        }
        log.clear();
        auto completion = [&log] { log << "completion"; };

        if (operation == "push") {
            b = new Screen("B", &log);
            navigation->pushViewController(b, animated);
        } else if (operation == "pop") {
            QCOMPARE(navigation->popViewControllerAnimated(animated), b.data());
        } else if (operation == "popToRoot") {
            // popToRoot returns the screens it removed, here B and C.
            QCOMPARE(navigation->popToRootViewControllerAnimated(animated).size(), 2);
        } else if (operation == "present") {
            p = new Screen("P", &log);
            a->presentViewController(p, animated, completion);
            QCOMPARE(a->presentedViewController(), p.data());
            // The presenting controller is the navigation controller that holds A, not A itself.
            QCOMPARE(p->presentingViewController(), navigation);
        } else if (operation == "dismiss") {
            // Dismissed from the presented screen itself, as a close button does.
            p->dismissViewControllerAnimated(animated, completion);
        }
        QCOMPARE(log, atOnce);
        // 1000 ms is longer than any transition in these rows.
        clock.advance(1000);
        QCOMPARE(log, atOnce + afterAnimation);

        flushDeletes();
        if (operation == "push")
            QCOMPARE(navigation->topViewController(), b.data());
        if (operation == "pop" || operation == "popToRoot") {
            QCOMPARE(navigation->viewControllers(), QList<ViewController *>{a});
            // Popped screens are expected to be deleted, which is why deferred deletes are flushed
            // above.
            QVERIFY(!b); // taken off the stack and deleted
            QVERIFY(!c);
        }
        if (operation == "dismiss") {
            QVERIFY(!p);
            QVERIFY(!a->presentedViewController());
            QVERIFY(a->view()->isVisible());
        }
        if (operation == "present")
            QVERIFY(!a->view()->isVisible()); // covered: taken off screen
    }

    void screensAppearOnlyOnScreen()
    {
        QStringList log;
        Window window;
        auto *a = new Screen("A", &log);
        auto *navigation = new NavigationController(a);
        window.setRootViewController(navigation);
        auto *b = new Screen("B", &log);
        navigation->pushViewController(b, true);
        // Before the window shows, pushing only loads screens, and an animated push logs no
        // appearance calls. Showing then makes only the top screen, B, appear, and hiding makes it
        // disappear; A, covered, hears nothing.
        QCOMPARE(log, (QStringList{"A:load", "B:load"}));
        log.clear();
        window.show();
        QCOMPARE(log, (QStringList{"B:willAppear", "B:didAppear"}));
        log.clear();
        window.hide();
        QCOMPARE(log, (QStringList{"B:willDisappear", "B:didDisappear"}));
    }

    void pushDuringAnimationEndsTheRunningOne()
    {
        VirtualClock clock;
        QStringList log;
        Window window;
        auto *navigation = showNavigation(window, new Screen("A", &log));
        log.clear();
        navigation->pushViewController(new Screen("B", &log), true);
        // The second push arrives while the first is still animating. The first is finished at
        // once, so B's did-calls come before C's load. The stack ends as A, B, C, with C filling
        // the content frame.
        navigation->pushViewController(new Screen("C", &log), true);
        clock.advance(1000);
        QCOMPARE(log,
                 (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear",
                              "C:load", "B:willDisappear", "C:willAppear", "B:didDisappear", "C:didAppear"}));
        QCOMPARE(navigation->viewControllers().size(), 3);
        QCOMPARE(navigation->topViewController()->view()->geometry(), navigation->contentFrame());
    }

    // The screen that slides away, covered by a push or popped, takes no clicks on its way: the rest
    // of a double click on it acts no more. In place again, it takes them as before.
    void screenSlidingAwayTakesNoClicks()
    {
        VirtualClock clock;
        QStringList log;
        Window window;
        auto *a = new Screen("A", &log);
        auto *navigation = showNavigation(window, a);
        int clicks = 0;
        auto *button = new QPushButton("A", a->view());
        button->setGeometry(40, 100, 120, 60);
        button->show();
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        const auto clickButton = [&] {
            // Moving the event time forward by a second keeps successive clicks from pairing into
            // a double click.
            QTest::lastMouseTimestamp += 1000;
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              button->mapTo(&window, button->rect().center()));
        };
        clickButton();
        QCOMPARE(clicks, 1);

        navigation->pushViewController(new Screen("B", &log), true);
        clock.advance(40);
        // At 40 ms into the push, A's button is still visible, yet the click must not count.
        QVERIFY(navigation->isTransitioning() && button->isVisible());
        clickButton();
        QCOMPARE(clicks, 1);
        clock.advance(1000);

        navigation->popViewControllerAnimated(true);
        clock.advance(1000);
        // Once the pop has finished, A is in place again and the click counts.
        clickButton();
        QCOMPARE(clicks, 2);
    }

    void childScreensFollowTheirParent()
    {
        QStringList log;
        Window window;
        auto *parent = new Screen("Parent", &log);
        auto *embedded = new Screen("Child", &log);
        // Embedding follows this order: addChildViewController, set the view's parent, then
        // didMoveToParentViewController.
        parent->addChildViewController(embedded);
        embedded->view()->setParent(parent->view());
        embedded->didMoveToParentViewController(parent);
        auto *navigation = new NavigationController(parent);
        window.setRootViewController(navigation);
        log.clear();
        window.show();
        // Appearance calls interleave: the parent's will-call, then the child's, then the parent's
        // did-call, then the child's.
        QCOMPARE(log, (QStringList{"Parent:willAppear", "Child:willAppear", "Parent:didAppear",
                                   "Child:didAppear"}));
        // The child reaches the navigation controller through its parent.
        QCOMPARE(embedded->navigationController(), navigation);

        // A child embedded while the parent is on screen appears at once; one taken out disappears.
        log.clear();
        auto *late = new Screen("Late", &log);
        parent->addChildViewController(late);
        late->view()->setParent(parent->view());
        late->didMoveToParentViewController(parent);
        // Late's view is loaded when the test first asks for it, so its load comes first. It then
        // appears at once, since the parent is on screen.
        QCOMPARE(log, (QStringList{"Late:load", "Late:willAppear", "Late:didAppear"}));
        log.clear();
        // Removal mirrors embedding: willMoveToParentViewController(nullptr), detach the view,
        // then removeFromParentViewController.
        late->willMoveToParentViewController(nullptr);
        late->view()->setParent(nullptr);
        late->removeFromParentViewController();
        QCOMPARE(log, (QStringList{"Late:willDisappear", "Late:didDisappear"}));
        delete late;

        // A screen that is only a child, with its view elsewhere, hears nothing.
        log.clear();
        auto *offscreen = new Screen("Off", &log);
        parent->addChildViewController(offscreen);
        // Off's view is never asked for, so Off neither loads nor appears.
        QCOMPARE(log, QStringList{});

        log.clear();
        window.hide();
        QCOMPARE(log, (QStringList{"Parent:willDisappear", "Child:willDisappear", "Parent:didDisappear",
                                   "Child:didDisappear"}));
    }

    void barShowsBackTitleAndItems()
    {
        VirtualClock clock;
        QStringList log;
        Window window;
        auto *a = new Screen("资讯", &log);
        auto *navigation = showNavigation(window, a);
        NavigationBar *bar = navigation->navigationBar();
        QVERIFY(!bar->isBackButtonShown());
        QCOMPARE(bar->title(), QString("资讯")); // the root's title from the start

        auto *b = new Screen("B", &log);
        navigation->pushViewController(b, false);
        QCOMPARE(bar->title(), QString("B"));
        QVERIFY(bar->isBackButtonShown());
        // The back button carries the title of the screen beneath, A.
        QCOMPARE(bar->backButtonTitle(), QString("资讯"));

        // An empty back item gives a back button without a title.
        a->navigationItem()->setBackBarButtonItem(new BarButtonItem(QString()));
        // The back item is set on A, the screen beneath, and decides the back title shown while B
        // is on top.
        QCOMPARE(bar->backButtonTitle(), QString());

        // A left item replaces the back button and runs its handler.
        bool closed = false;
        b->navigationItem()->setLeftBarButtonItem(
            new BarButtonItem("关闭", BarButtonItem::Plain, [&] { closed = true; }));
        QVERIFY(!bar->isBackButtonShown());
        QCOMPARE(bar->leftItemViews().size(), 1);
        QTest::mouseClick(bar->leftItemViews().first(), Qt::LeftButton);
        QVERIFY(closed);

        // A picture-only item with a scalable picture stays within the bar's height.
        QTemporaryDir pictures;
        QFile svg(pictures.filePath("back.svg"));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        // Writes a 30 by 30 SVG filled by a black rect. Pixel (15, 15) of a 30 by 30 pixmap of it
        // lies inside the rect.
        svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30"><rect width="30" )"
                  R"(height="30"/></svg>)");
        svg.close();
        b->navigationItem()->setLeftBarButtonItem(
            new BarButtonItem(QIcon(svg.fileName()), BarButtonItem::Plain, [] {}));
        // The item's view is at most kHeight wide, so the picture is scaled to fit the bar.
        QVERIFY(bar->leftItemViews().first()->width() <= NavigationBar::kHeight);
        const auto centre = [bar] {
            auto *button = qobject_cast<Button *>(bar->leftItemViews().first());
            return button ? button->image().pixmap(QSize(30, 30), 1.0).toImage().pixelColor(15, 15)
                          : QColor();
        };
        // Without a tint colour of its own, the item keeps the picture's black.
        QCOMPARE(centre(), QColor(Qt::black)); // the picture's own colours

        // An item with a tint colour of its own draws its picture in that colour.
        auto *white = new BarButtonItem(QIcon(svg.fileName()), BarButtonItem::Plain, [] {});
        white->setTintColor(Qt::white);
        b->navigationItem()->setLeftBarButtonItem(white);
        QCOMPARE(centre(), QColor(Qt::white));

        // Clearing the left item brings the back button back. Clicking it pops to A once the
        // animation is done.
        b->navigationItem()->setLeftBarButtonItem(nullptr);
        QVERIFY(bar->isBackButtonShown());
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        clock.advance(1000);
        QCOMPARE(navigation->topViewController(), a);
    }

    void hidesTabBarWhilePushedScreenAsks()
    {
        QStringList log;
        Window window;
        auto *tabs = new TabBarController;
        auto *navigation = new NavigationController(new Screen("A", &log));
        tabs->setViewControllers({navigation, new Screen("Mine", &log)});
        window.setRootViewController(tabs);
        window.show();
        QVERIFY(tabs->tabBar()->isVisible());
        // The window is 667 px tall here, and the tab bar takes TabBar::kHeight of it from the
        // navigation controller's view.
        QCOMPARE(navigation->view()->height(), 667 - TabBar::kHeight);

        auto *detail = new Screen("Detail", &log);
        detail->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(detail, false);
        QVERIFY(!tabs->tabBar()->isVisible());
        QCOMPARE(navigation->view()->height(), 667);
        // With the tab bar hidden, the detail screen sits below the 64 px bar and reaches the
        // bottom: 667 - 64 = 603 px tall.
        QCOMPARE(detail->view()->geometry(), QRect(0, 64, 375, 667 - 64));

        // It stays hidden for screens pushed above the one that asked.
        navigation->pushViewController(new Screen("Comments", &log), false);
        QVERIFY(!tabs->tabBar()->isVisible());
        navigation->popViewControllerAnimated(false);
        // The tab bar returns only after both Comments and Detail are popped. The root screen then
        // loses the 49 px bar again: 667 - 64 - 49 = 554.
        navigation->popViewControllerAnimated(false);
        QVERIFY(tabs->tabBar()->isVisible());
        QCOMPARE(navigation->topViewController()->view()->geometry(), QRect(0, 64, 375, 667 - 64 - 49));
    }

    void screensFollowTheWindowSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("320") << QSize(320, 568);
        QTest::newRow("375") << QSize(375, 667);
        QTest::newRow("414") << QSize(414, 736);
    }

    void screensFollowTheWindowSize()
    {
        QFETCH(QSize, size);
        QStringList log;
        Window window;
        auto *tabs = new TabBarController;
        auto *a = new Screen("A", &log);
        tabs->setViewControllers({new NavigationController(a)});
        window.setRootViewController(tabs);
        window.show();
        // A's view and the tab bar must follow the new size. For 375 by 667 the tab bar lies at
        // (0, 618, 375, 49).
        window.setScreenSize(size);
        QCOMPARE(Window::screenSize(), size);
        QCOMPARE(a->view()->geometry(), QRect(0, 64, size.width(), size.height() - 64 - TabBar::kHeight));
        QCOMPARE(tabs->tabBar()->geometry(), QRect(0, size.height() - 49, size.width(), 49));
        auto *p = new Screen("P", &log);
        a->presentViewController(p, false);
        // A presented screen covers the whole window, bar areas included, and follows a later
        // resize: 100 px less window height gives it 100 px less.
        window.setScreenSize(QSize(size.width(), size.height() - 100));
        QCOMPARE(p->view()->geometry(), QRect(0, 0, size.width(), size.height() - 100));
    }

    void edgeDragPops_data()
    {
        QTest::addColumn<int>("dragTo");
        QTest::addColumn<bool>("popped");
        // 300 px is past half of the 375 px window and pops B; 60 px falls short and B slides
        // back.
        QTest::newRow("past half") << 300 << true;
        QTest::newRow("short") << 60 << false;
    }

    void edgeDragPops()
    {
        QFETCH(int, dragTo);
        QFETCH(bool, popped);
        VirtualClock clock;
        QStringList log;
        Window window;
        auto *a = new Screen("A", &log);
        auto *navigation = showNavigation(window, a);
        QPointer<Screen> b = new Screen("B", &log);
        navigation->pushViewController(b, false);
        log.clear();

        // Slow steps, so that the release speed does not decide.
        PointerDrag drag(&window, QPoint(5, 300), 200);
        // From x 5 the drag moves right in 10 px steps up to dragTo. During the drag B is already
        // offset and A lies visible beneath it, with B's willDisappear and A's willAppear logged.
        for (int x = 15; x <= dragTo; x += 10)
            drag.moveTo(QPoint(x, 300));
        QCOMPARE(log, (QStringList{"B:willDisappear", "A:willAppear"}));
        QVERIFY(b->view()->x() > 0);
        QVERIFY(a->view()->isVisible()); // lies beneath
        drag.releaseAt(QPoint(dragTo, 300));
        clock.advance(1000);
        flushDeletes();
        if (popped) {
            QCOMPARE(log, (QStringList{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
            QVERIFY(!b);
            QCOMPARE(navigation->viewControllers(), QList<ViewController *>{a});
        } else {
            // A cancelled pop logs the reverse will-calls, then did-calls as if B had been pushed
            // again. It leaves B at x 0 with A hidden.
            QCOMPARE(log, (QStringList{"B:willDisappear", "A:willAppear", "A:willDisappear", "B:willAppear",
                                       "A:didDisappear", "B:didAppear"}));
            QCOMPARE(navigation->topViewController(), b.data());
            QCOMPARE(b->view()->x(), 0);
            QVERIFY(!a->view()->isVisible());
        }
    }

    void popGestureDelegateDecides_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<bool>("popped");
        QTest::newRow("declines") << false << false << false;
        QTest::newRow("allows") << true << false << true;
        // A deleted delegate is expected to vanish from the controller, which then pops as with no
        // delegate set.
        QTest::newRow("destroyed delegate counts as none") << false << true << true;
    }

    void popGestureDelegateDecides()
    {
        QFETCH(bool, allow);
        QFETCH(bool, destroyed);
        QFETCH(bool, popped);
        VirtualClock clock;
        QStringList log;
        Window window;
        auto *a = new Screen("A", &log);
        auto *navigation = showNavigation(window, a);
        QPointer<Screen> b = new Screen("B", &log);
        navigation->pushViewController(b, false);
        auto *gate = new GateScreen("gate", &log);
        gate->allow = allow;
        // The gate is in no stack and is deleted by the test at the end; in the destroyed row that
        // delete is of a null pointer and does nothing.
        navigation->setInteractivePopGestureDelegate(gate);
        QCOMPARE(navigation->interactivePopGestureDelegate(), gate);
        if (destroyed) {
            delete gate;
            gate = nullptr;
            QCOMPARE(navigation->interactivePopGestureDelegate(), nullptr);
        }
        log.clear();

        PointerDrag drag(&window, QPoint(5, 300), 200);
        for (int x = 15; x <= 300; x += 10)
            drag.moveTo(QPoint(x, 300));
        drag.releaseAt(QPoint(300, 300));
        clock.advance(1000);
        flushDeletes();
        if (gate)
            QCOMPARE(gate->asked, 1);
        QCOMPARE(!b, popped);
        if (!popped) {
            // A declined drag starts no pop, so not even the will-calls are logged.
            QVERIFY(log.isEmpty());
            QCOMPARE(b->view()->x(), 0);
        }
        delete gate;
    }

    void edgeTapReachesTheViewBeneath()
    {
        QStringList log;
        Window window;
        auto *navigation = showNavigation(window, new Screen("A", &log));
        auto *b = new Screen("B", &log);
        auto *button = new Button(b->view());
        button->setGeometry(0, 100, 60, 44);
        int taps = 0;
        button->setHandler([&] { ++taps; });
        navigation->pushViewController(b, false);
        // y = 64 + 120 lies 120 px into B's view, inside the button's 100 to 144 px band, while x
        // 8 lies in the edge strip.
        const QPoint pos(8, 64 + 120);
        QWidget *edge = hit(&window, pos);
        QVERIFY(edge != button); // the edge strip lies over the button
        // The click goes to the strip at its local position, yet the button beneath must receive
        // the tap and no pop may start.
        QTest::mouseClick(edge, Qt::LeftButton, {}, pos - edge->mapTo(&window, QPoint(0, 0)));
        QCOMPARE(taps, 1);
        QCOMPARE(navigation->topViewController(), b);
    }

    // A drag from the edge strip that is no pop (up, down or to the left) belongs to the view beneath:
    // a list scrolls, and nothing is tapped.
    void edgeDragThatIsNoPopReachesTheViewBeneath_data()
    {
        QTest::addColumn<QPoint>("step");
        QTest::newRow("up") << QPoint(0, -10);
        QTest::newRow("down and a little right") << QPoint(2, 10);
    }

    void edgeDragThatIsNoPopReachesTheViewBeneath()
    {
        QFETCH(QPoint, step);
        VirtualClock clock;
        QStringList log;
        Window window;
        auto *navigation = showNavigation(window, new Screen("A", &log));
        auto *b = new Screen("B", &log);
        auto *scroll = new ScrollView(b->view());
        scroll->setGeometry(0, 0, 375, 500);
        // The scroll view shows its 3000 px content from 1000 px down. The button covers content y
        // 1100 to 1400.
        scroll->setContentSize(QSizeF(375, 3000));
        scroll->setContentOffset(QPointF(0, 1000));
        auto *button = new Button(scroll->contentView());
        button->setGeometry(0, 1100, 100, 300);
        int taps = 0;
        button->setHandler([&] { ++taps; });
        navigation->pushViewController(b, false);
        log.clear();

        // Start y 264 is 200 px into B's view, which is content y 1200 and on the button; x 8 is
        // in the edge strip.
        const QPoint start(8, 64 + 200);
        PointerDrag drag(&window, start, 50);
        QVERIFY(drag.widget() != button);
        QPoint pos = start;
        // Eight steps move the pointer 80 px vertically. The down row also moves it 16 px right,
        // which must not count as a pop.
        for (int i = 0; i < 8; ++i) {
            pos += step;
            drag.moveTo(pos);
        }
        drag.releaseAt(pos);
        clock.advance(2000);
        QCOMPARE(taps, 0);
        QVERIFY(log.isEmpty()); // no pop began
        QCOMPARE(navigation->topViewController(), b);
        // Dragging up scrolls further down the content (offset above 1000), and dragging down
        // scrolls back (offset below 1000).
        QVERIFY(step.y() < 0 ? scroll->contentOffset().y() > 1000 : scroll->contentOffset().y() < 1000);
    }

    void viewBeneathTopForCustomGestures()
    {
        QStringList log;
        Window window;
        auto *a = new Screen("A", &log);
        auto *navigation = showNavigation(window, a);
        // With only the root on the stack there is no previous view, so the call returns false.
        QVERIFY(!navigation->insertPreviousViewBeneathTop());
        auto *b = new Screen("B", &log);
        navigation->pushViewController(b, false);
        QVERIFY(navigation->insertPreviousViewBeneathTop());
        QVERIFY(a->view()->isVisible());
        QCOMPARE(a->view()->parentWidget(), b->view()->parentWidget());
        const QObjectList order = navigation->view()->children();
        // A's view becomes a sibling of B's and comes earlier among the children, so it is drawn
        // beneath B.
        QVERIFY(order.indexOf(a->view()) < order.indexOf(b->view()));
        navigation->removePreviousViewBeneathTop();
        QVERIFY(!a->view()->isVisible());
    }

    void clearTranslucentBarLetsTheScreenReachUnderIt()
    {
        QStringList log;
        Window window;
        auto *a = new Screen("A", &log);
        auto *navigation = showNavigation(window, a);
        const int full = navigation->view()->height();
        NavigationBar *bar = navigation->navigationBar();
        struct Case
        {
            bool translucent;
            bool image;
            int top;
        };
        // Only a translucent bar with a background image lets the screen start at y 0, under the
        // bar. With no image, or with an opaque bar, it starts at kTotalHeight.
        for (const Case &c : {Case{true, false, NavigationBar::kTotalHeight}, Case{true, true, 0},
                              Case{false, true, NavigationBar::kTotalHeight}}) {
            bar->setTranslucent(c.translucent);
            // A fully transparent 100 by 64 image is used in the cases that take an image; the
            // others pass an empty QImage.
            QImage clear(100, 64, QImage::Format_ARGB32);
            clear.fill(Qt::transparent);
            bar->setBackgroundImage(c.image ? clear : QImage());
            QCOMPARE(a->view()->geometry(), QRect(0, c.top, navigation->view()->width(), full - c.top));
            QCOMPARE(bar->extendsContentUnder(), c.top == 0);
        }
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_ui_navigation.moc"
