// Pointer, wheel and key input as a reader gives it: real events sent to the window reach the gesture
// recogniser, scroll view, text field, button or screen they belong to.
#include "PointerDrag.h"
#include "ScreenTestHelpers.h"

#include "Foundation/Scheduler.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/KeyCommands.h"
#include "UI/ModalButtonPanel.h"
#include "UI/NavigationController.h"
#include "UI/PanGestureRecognizer.h"
#include "UI/ScrollView.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

using State = PanGestureRecognizer::State;
Q_DECLARE_METATYPE(PanGestureRecognizer::State)

namespace {
using ScreenTestHelpers::flushDeletes;

constexpr int kAsBuilt = -100;

// Pixels of the backdrop as the window has drawn them on its screen (its backing store, where paints
// of parts add up), away from the boxes and fields.
QList<QColor> drawnBackdrop(QWidget &window)
{
    QCoreApplication::processEvents();
    const QImage image = window.screen()->grabWindow(window.winId()).toImage();
    QList<QColor> pixels;
    for (const QPoint &at : {QPoint(300, 60), QPoint(10, 450), QPoint(300, 315), QPoint(360, 250)})
        pixels << image.pixelColor(at);
    return pixels;
}

// A recogniser on a view that writes the states it hears and may decline.
struct Recorded
{
    Recorded(QWidget *view, PanGestureRecognizer::Direction direction)
        : pan([this](PanGestureRecognizer *p) {
              states << p->state();
              translation = p->translation();
          })
    {
        pan.setDirection(direction);
        pan.setShouldBegin([this](PanGestureRecognizer *) { return allow; });
        pan.setView(view);
    }
    PanGestureRecognizer pan;
    QList<State> states;
    QPointF translation;
    bool allow = true;
};

// A window with a screen whose view holds an outer area, an inner area inside it and a button under
// both, each a plain widget.
struct Scene
{
    Scene()
    {
        screen = new ViewController;
        window.setRootViewController(screen);
        window.show();
        QWidget *root = screen->view();
        outer = new QWidget(root);
        outer->setGeometry(0, 100, 375, 400);
        inner = new QWidget(outer);
        inner->setGeometry(0, 0, 375, 200);
        button = new Button(inner);
        button->setGeometry(0, 0, 375, 100);
        QObject::connect(button, &Button::clicked, [this] { ++clicks; });
        outer->show();
    }
    Window window;
    ViewController *screen = nullptr;
    QWidget *outer = nullptr;
    QWidget *inner = nullptr;
    Button *button = nullptr;
    int clicks = 0;
};

// A full-screen paging view of `pages` pages side by side on the scene's screen.
ScrollView *makePager(Scene &scene, int pages)
{
    auto *pager = new ScrollView(scene.screen->view());
    pager->setGeometry(0, 0, 375, 667);
    pager->setPagingEnabled(true);
    pager->setContentSize(QSizeF(375 * pages, 667));
    return pager;
}

int pagesOf(const ScrollView &view)
{
    return int(std::lround(view.contentOffset().x() / view.width()));
}
} // namespace

class TestGestures : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { flushDeletes(); }

    // The deepest view's recogniser is asked first; one wins the press, the others fail for it, and a
    // movement against every recogniser's direction leaves the press to the button.
    void deepestFirstAndOneWinner_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("innerAllows");
        QTest::addColumn<QString>("winner");
        QTest::newRow("inner wins") << QPoint(100, 150) << true << "inner";
        QTest::newRow("inner declines, outer wins") << QPoint(100, 150) << false << "outer";
        QTest::newRow("vertical: none, no click") << QPoint(300, 250) << true << "";
    }
    void deepestFirstAndOneWinner()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, innerAllows);
        QFETCH(QString, winner);
        VirtualClock clock;
        Scene scene;
        Recorded outer(scene.outer, PanGestureRecognizer::Direction::Horizontal);
        Recorded inner(scene.inner, PanGestureRecognizer::Direction::Horizontal);
        inner.allow = innerAllows;
        PointerDrag pointer(&scene.window);
        pointer.drag(QPoint(300, 150), to);
        QCOMPARE(inner.states.isEmpty(), winner != "inner");
        QCOMPARE(outer.states.isEmpty(), winner != "outer");
        if (!winner.isEmpty()) {
            const Recorded &won = winner == "inner" ? inner : outer;
            QCOMPARE(won.states.first(), State::Began);
            QCOMPARE(won.states.count(State::Began), 1);
            QCOMPARE(won.states.last(), State::Ended);
            QCOMPARE(won.translation, QPointF(to - QPoint(300, 150)));
        }
        // A drag never clicks the button it started on.
        QCOMPARE(scene.clicks, 0);
        pointer.click(QPoint(100, 150));
        QCOMPARE(scene.clicks, 1);
    }

    // Drags that start on content handling the mouse itself stay with it: a text field selects, a
    // scroll view deeper than the recogniser's view that moves along the drag scrolls.
    void contentKeepsItsDrags()
    {
        VirtualClock clock;
        Scene scene;
        Recorded outer(scene.outer, PanGestureRecognizer::Direction::Horizontal);
        auto *field = new QLineEdit(QStringLiteral("select these words"), scene.inner);
        field->setGeometry(0, 120, 375, 40);
        field->show();
        PointerDrag pointer(&scene.window);
        pointer.drag(QPoint(10, 240), QPoint(200, 240));
        QVERIFY(outer.states.isEmpty());
        QVERIFY(!field->selectedText().isEmpty());

        auto *strip = new ScrollView(scene.outer);
        strip->setGeometry(0, 250, 375, 100);
        strip->setContentSize(QSizeF(1000, 100));
        strip->show();
        pointer.drag(QPoint(300, 400), QPoint(100, 400));
        QVERIFY(outer.states.isEmpty());
        QVERIFY(strip->contentOffset().x() > 150);
        // Across a list that moves only up and down, the sideways drag is the recogniser's.
        strip->setContentSize(QSizeF(375, 1000));
        pointer.drag(QPoint(300, 400), QPoint(100, 400));
        QCOMPARE(outer.states.last(), State::Ended);
    }

    // The touchpad's sideways swipe is a pan, also over a text field that takes pointer drags; an up
    // and down swipe is not.
    void touchpadSwipeIsAPan()
    {
        VirtualClock clock;
        Scene scene;
        Recorded outer(scene.outer, PanGestureRecognizer::Direction::Horizontal);
        auto *field = new QLineEdit(scene.inner);
        field->setGeometry(0, 120, 375, 40);
        field->show();
        PointerDrag pointer(&scene.window);
        pointer.swipe(QPoint(100, 240), QPoint(0, -10));
        QVERIFY(outer.states.isEmpty());
        pointer.swipe(QPoint(100, 240), QPoint(-10, 0));
        QVERIFY(!outer.states.isEmpty());
        QCOMPARE(outer.states.first(), State::Began);
        QCOMPARE(outer.states.last(), State::Ended);
        QCOMPARE(outer.translation, QPointF(-100, 0));

        // Without an end phase the swipe ends after a quiet moment.
        outer.states.clear();
        pointer.wheel(QPoint(100, 240), QPoint(-120, 0));
        QCOMPARE(outer.states, QList<State>{State::Began});
        clock.advance(200);
        QVERIFY(!outer.states.isEmpty());
        QCOMPARE(outer.states.last(), State::Ended);
    }

    // A view that goes away during a drag ends the pan; the events after it reach nothing stale.
    void viewDestroyedDuringADrag()
    {
        VirtualClock clock;
        Scene scene;
        Recorded inner(scene.inner, PanGestureRecognizer::Direction::Any);
        PointerDrag pointer(&scene.window);
        pointer.press(QPoint(300, 250));
        pointer.moveTo(QPoint(250, 250));
        QCOMPARE(inner.states, QList<State>{State::Began});
        delete scene.inner;
        pointer.moveTo(QPoint(200, 250));
        pointer.releaseAt(QPoint(200, 250));
        pointer.click(QPoint(300, 400));
        QCOMPARE(inner.states, (QList<State>{State::Began, State::Cancelled}));
    }

    // A control faded below 1 % opacity takes no clicks and no focus: they reach what lies beneath.
    void fadedControlTakesNoClicks()
    {
        VirtualClock clock;
        Scene scene;
        auto *cover = new QLineEdit(scene.inner);
        cover->setGeometry(0, 0, 375, 100);
        cover->show();
        cover->setFocus();
        PointerDrag pointer(&scene.window);
        pointer.click(QPoint(100, 150));
        QCOMPARE(scene.clicks, 0);
        Animation::animate(200, 0, Animation::Linear, {Animation::opacity(cover, 0)});
        clock.advance(250);
        QVERIFY(!cover->hasFocus());
        pointer.click(QPoint(100, 150));
        QCOMPARE(scene.clicks, 1);
        // Coming back, it takes them again from the start of its fade.
        Animation::animate(200, 0, Animation::Linear, {Animation::opacity(cover, 1)});
        pointer.click(QPoint(100, 150));
        QCOMPARE(scene.clicks, 1);
        QCOMPARE(pointer.hit(QPoint(100, 150)), cover);
    }

    // A paging view turns one page per wheel notch, per touchpad swipe and per arrow key.
    void wheelTouchpadAndKeysTurnPages()
    {
        VirtualClock clock;
        Scene scene;
        ScrollView *pager = makePager(scene, 3);
        pager->show();
        int ended = 0;
        QObject::connect(pager, &ScrollView::didEndDecelerating, [&ended] { ++ended; });
        PointerDrag pointer(&scene.window);
        pointer.wheel(QPoint(200, 300), QPoint(0, -120));
        clock.advance(400);
        QCOMPARE(pagesOf(*pager), 1);
        QCOMPARE(pager->contentOffset().x(), 375.0);
        QCOMPARE(ended, 1);
        pointer.swipe(QPoint(200, 300), QPoint(10, 0), 30); // fingers to the right: back
        clock.advance(400);
        QCOMPARE(pagesOf(*pager), 0);
        pointer.key(Qt::Key_Right);
        clock.advance(400);
        pointer.key(Qt::Key_Right);
        clock.advance(400);
        QCOMPARE(pagesOf(*pager), 2);
        pointer.key(Qt::Key_Right); // no page further
        pointer.wheel(QPoint(200, 300), QPoint(0, -120));
        clock.advance(400);
        QCOMPARE(pagesOf(*pager), 2);
        pointer.key(Qt::Key_Left);
        clock.advance(400);
        QCOMPARE(pagesOf(*pager), 1);
        QCOMPARE(pager->contentOffset().x(), 375.0);
    }

    // Quick presses and notches each turn a page, also while a turn still runs; the turns left over at
    // the last page are dropped, so the next press turns back at once.
    void quickPressesEachTurnAPage_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("apartMs");
        QTest::addColumn<int>("pages");
        QTest::newRow("four Right presses 100 ms apart") << false << 4 << 100 << 4;
        QTest::newRow("three wheel notches 120 ms apart") << true << 3 << 120 << 3;
        QTest::newRow("two presses at once") << false << 2 << 0 << 2;
        QTest::newRow("nine presses: five pages are there") << false << 9 << 60 << 5;
    }
    void quickPressesEachTurnAPage()
    {
        QFETCH(bool, wheel);
        QFETCH(int, times);
        QFETCH(int, apartMs);
        QFETCH(int, pages);
        VirtualClock clock;
        Scene scene;
        ScrollView *pager = makePager(scene, 6);
        pager->show();
        PointerDrag pointer(&scene.window);
        for (int i = 0; i < times; ++i) {
            if (wheel)
                pointer.wheel(QPoint(200, 300), QPoint(0, -120));
            else
                pointer.key(Qt::Key_Right);
            clock.advance(apartMs);
        }
        clock.advance(3000);
        QCOMPARE(pagesOf(*pager), pages);
        QCOMPARE(pager->contentOffset().x(), 375.0 * pages);
        pointer.key(Qt::Key_Left);
        clock.advance(1000);
        QCOMPARE(pagesOf(*pager), pages - 1);
    }

    // A vertical wheel turns a sideways pager's pages only where the page is no vertical list: past the
    // end of a list, long or short, the pager stays; over a picture or plain content it turns.
    void verticalWheelLeavesPagesOfLists_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("turned");
        QTest::newRow("long list") << "long" << 0;
        QTest::newRow("short list") << "short" << 0;
        QTest::newRow("zoomable picture") << "picture" << 1;
        QTest::newRow("plain content") << "plain" << 1;
    }
    void verticalWheelLeavesPagesOfLists()
    {
        QFETCH(QString, page);
        QFETCH(int, turned);
        VirtualClock clock;
        Scene scene;
        ScrollView *pager = makePager(scene, 3);
        if (page == "plain") {
            pager->addSubview(new QWidget, QRectF(0, 0, 375, 667));
        } else {
            auto *inner = new ScrollView;
            pager->addSubview(inner, QRectF(0, 0, 375, 667));
            if (page == "long")
                inner->setContentSize(QSizeF(375, 2000));
            else if (page == "short")
                inner->setContentSize(QSizeF(375, 300));
            else {
                inner->setContentSize(QSizeF(375, 667));
                auto *picture = new QWidget;
                inner->addSubview(picture, QRectF(0, 0, 375, 667));
                inner->setViewForZooming(picture);
            }
        }
        pager->show();
        PointerDrag pointer(&scene.window);
        for (int notch = 0; notch < 30; ++notch) {
            pointer.wheel(QPoint(200, 300), QPoint(0, -120));
            clock.advance(50);
        }
        clock.advance(1000);
        QCOMPARE(pagesOf(*pager), turned == 0 ? 0 : 2);
        // The arrow keys turn it whatever the page.
        pointer.key(Qt::Key_Left);
        clock.advance(1000);
        QCOMPARE(pagesOf(*pager), turned == 0 ? 0 : 1);
        pointer.key(Qt::Key_Right);
        clock.advance(1000);
        QCOMPARE(pagesOf(*pager), turned == 0 ? 1 : 2);
    }

    // Esc picks only the button that merely closes the alert (the cancel button unless the alert names
    // another or none); Return picks only a declared default. A key that picks nothing leaves the alert.
    void keysOnAnAlert_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("dismiss"); // kAsBuilt: not set
        QTest::addColumn<int>("defaultIndex");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("picked"); // -1: none
        const QStringList ok{"好"};
        QTest::newRow("Esc: the cancel button") << "取消" << ok << kAsBuilt << -1 << int(Qt::Key_Escape) << 0;
        QTest::newRow("Esc: no cancel button")
            << QString() << ok << kAsBuilt << -1 << int(Qt::Key_Escape) << -1;
        QTest::newRow("Esc: a cancel button that acts")
            << "确定" << QStringList{"取消"} << -1 << -1 << int(Qt::Key_Escape) << -1;
        QTest::newRow("Esc: the named button")
            << "大方犒赏" << QStringList{"残忍拒绝", "下次我请"} << 2 << -1 << int(Qt::Key_Escape) << 2;
        QTest::newRow("Return: no default") << "取消" << ok << kAsBuilt << -1 << int(Qt::Key_Return) << -1;
        QTest::newRow("Enter: no default")
            << "确定" << QStringList{"取消"} << 1 << -1 << int(Qt::Key_Enter) << -1;
        QTest::newRow("Return: the default") << "取消" << ok << kAsBuilt << 1 << int(Qt::Key_Return) << 1;
    }
    void keysOnAnAlert()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(int, dismiss);
        QFETCH(int, defaultIndex);
        QFETCH(int, key);
        QFETCH(int, picked);
        VirtualClock clock;
        Window window;
        auto *screen = new ViewController;
        window.setRootViewController(screen);
        window.show();
        // A field beneath holds the focus: the keys are the alert's all the same.
        auto *field = new QLineEdit(screen->view());
        field->setGeometry(20, 100, 200, 30);
        field->show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QList<int> answers;
        auto *alert = new AlertView(
            QStringLiteral("t"), QString(), [&answers](int i) { answers << i; }, cancel, others);
        if (dismiss != kAsBuilt)
            alert->setDismissButtonIndex(dismiss);
        alert->setDefaultButtonIndex(defaultIndex);
        alert->show();
        clock.advance(AlertView::kFadeMs);
        PointerDrag pointer(&window);
        pointer.key(key);
        pointer.key(key);
        QCOMPARE(answers, picked < 0 ? QList<int>() : QList<int>{picked});
        QCOMPARE(AlertView::visibleAlerts().size(), picked < 0 ? 1 : 0);
        QCOMPARE(field->text(), QString());
        if (picked < 0)
            alert->tapButton(0);
        clock.advance(500);
        flushDeletes();
    }

    // Tab on an alert or an action sheet moves between its buttons in reading order (nothing beneath
    // it) and leaves its dimmed backdrop as it was drawn; Space presses the focused button, once, and
    // the focus goes back to the field it left. Tab on the screen moves between its fields in reading
    // order, round at the ends.
    void tabOnOverlaysAndForms()
    {
        VirtualClock clock;
        Window window;
        auto *screen = new ViewController;
        window.setRootViewController(screen);
        window.show();
        QApplication::setActiveWindow(&window);
        QList<QLineEdit *> fields;
        for (int i = 0; i < 3; ++i) {
            auto *field = new QLineEdit(screen->view());
            field->setGeometry(20, 300 - 100 * i, 200, 30); // made bottom first
            field->show();
            fields.prepend(field);
        }
        PointerDrag pointer(&window);
        pointer.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fields.at(0));
        pointer.key(Qt::Key_Tab);
        pointer.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fields.at(2));
        pointer.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fields.at(0));
        pointer.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), fields.at(2));
        auto *ring = fields.at(2)->findChild<QWidget *>("focusRing");
        QVERIFY(ring && ring->isVisible());

        for (const bool sheet : {false, true}) {
            QList<int> answers;
            const auto answer = [&answers](int i) { answers << i; };
            ModalButtonPanel *panel = nullptr;
            if (sheet)
                panel = new ActionSheet(QStringLiteral("t"), answer, QStringLiteral("取消"), QString(),
                                        {QStringLiteral("好")});
            else
                panel = new AlertView(QStringLiteral("t"), QString(), answer, QStringLiteral("取消"),
                                      {QStringLiteral("好")});
            panel->show();
            clock.advance(1000);
            const QList<QColor> before = drawnBackdrop(window);
            // The alert's buttons stand side by side (取消 left), the sheet's 好 above 取消.
            const QStringList order = sheet ? QStringList{"好", "取消"} : QStringList{"取消", "好"};
            QStringList reached;
            for (int i = 0; i < 3; ++i) {
                pointer.key(Qt::Key_Tab);
                auto *button = qobject_cast<Button *>(QApplication::focusWidget());
                QVERIFY(button && panel->isAncestorOf(button));
                reached << button->title();
                auto *mark = button->findChild<QWidget *>("focusRing");
                QVERIFY(mark && mark->isVisible());
            }
            QCOMPARE(reached, order + QStringList{order.first()});
            pointer.key(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(qobject_cast<Button *>(QApplication::focusWidget())->title(), order.last());
            clock.advance(100);
            QCOMPARE(drawnBackdrop(window), before);
            QVERIFY(answers.isEmpty());
            pointer.key(Qt::Key_Space);
            pointer.key(Qt::Key_Space);
            QCOMPARE(answers, QList<int>{int(panel->buttonTitles().indexOf(order.last()))});
            clock.advance(1000);
            flushDeletes();
            QCOMPARE(QApplication::focusWidget(), fields.at(2));
        }
    }

    // Esc answers an alert with its cancel button (one without waits), closes a presented screen and
    // goes back one screen.
    void escapeClosesAndGoesBack()
    {
        VirtualClock clock;
        Window window;
        auto *nav = new NavigationController(new ViewController);
        window.setRootViewController(nav);
        window.show();
        PointerDrag pointer(&window);

        QList<int> answers;
        (new AlertView(QStringLiteral("t"), QString(), [&answers](int i) { answers << i; }, QString(),
                       {QStringLiteral("好")}))
            ->show();
        pointer.key(Qt::Key_Escape);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView::visibleAlerts().first()->tapButton(0);
        clock.advance(500);
        flushDeletes();
        (new AlertView(QStringLiteral("t"), QString(), [&answers](int i) { answers << i; },
                       QStringLiteral("取消"), {QStringLiteral("好")}))
            ->show();
        pointer.key(Qt::Key_Escape);
        QCOMPARE(answers, (QList<int>{0, 0}));
        clock.advance(500);
        flushDeletes();
        QVERIFY(AlertView::visibleAlerts().isEmpty());

        QPointer<ViewController> pushed = new ViewController;
        nav->pushViewController(pushed, false);
        // A focused field does not keep Esc from the window.
        auto *field = new QLineEdit(pushed->view());
        field->show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QPointer<ViewController> presented = new ViewController;
        nav->presentViewController(presented, false);
        pointer.key(Qt::Key_Escape);
        clock.advance(1000);
        flushDeletes();
        QVERIFY(!presented);
        QVERIFY(pushed);
        QVERIFY(field->hasFocus());
        pointer.key(Qt::Key_Escape);
        clock.advance(1000);
        flushDeletes();
        QVERIFY(!pushed);
        QCOMPARE(nav->viewControllers().size(), 1);
        pointer.key(Qt::Key_Escape); // nothing to leave
        clock.advance(1000);
        QCOMPARE(nav->viewControllers().size(), 1);
    }
};

QTEST_MAIN(TestGestures)
#include "tst_gestures.moc"
