// The full-screen back gesture on a navigation controller, driven by mouse events with explicit
// timestamps on the virtual clock.
#include "Common/UINavigationController+ZUBackGesture.h"
#include "Foundation/Scheduler.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/PanGestureRecognizer.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/TableViewDataSource.h"
#include "UI/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <cmath>

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A pointer on the window: events go to the widget a real pointer would hit at the press, and
// follow it (the implicit grab) until the release.
class Pointer
{
public:
    explicit Pointer(Window *window) : m_window(window) {}

    void press(const QPoint &pos, qint64 time)
    {
        QWidget *child = m_window->childAt(pos);
        m_target = child ? child : m_window;
        send(QEvent::MouseButtonPress, pos, time, Qt::LeftButton, Qt::LeftButton);
    }
    void move(const QPoint &pos, qint64 time, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        send(QEvent::MouseMove, pos, time, Qt::NoButton, buttons);
    }
    void release(const QPoint &pos, qint64 time)
    {
        send(QEvent::MouseButtonRelease, pos, time, Qt::LeftButton, {});
    }

private:
    void send(QEvent::Type type, const QPoint &pos, qint64 time, Qt::MouseButton button,
              Qt::MouseButtons buttons)
    {
        if (!m_target)
            return;
        const QPointF global = m_window->mapToGlobal(QPointF(pos));
        QMouseEvent event(type, m_target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        event.setTimestamp(quint64(time));
        QApplication::sendEvent(m_target, &event);
    }

    Window *m_window;
    QPointer<QWidget> m_target;
};

// Two screens on a navigation controller in a window; the top one holds a button.
struct Stack
{
    Stack()
    {
        root = new ViewController;
        nav = new NavigationController(root);
        window.setRootViewController(nav);
        window.show();
        top = new ViewController;
        button = new Button(top->view());
        button->setGeometry(0, 0, 375, 200);
        QObject::connect(button, &Button::clicked, [this] { ++clicks; });
        nav->pushViewController(top, false);
        BackGesture::setEnableBackGesture(nav, true);
    }

    Window window;
    ViewController *root = nullptr;
    QPointer<ViewController> top;
    NavigationController *nav = nullptr;
    Button *button = nullptr;
    int clicks = 0;
};

} // namespace

class TestBackGesture : public QObject
{
    Q_OBJECT
private slots:
    // Where the release leaves the screen: from 80 pt on it is popped, below it slides back.
    void releaseDistanceDecides_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("popped");
        QTest::newRow("100") << 100 << true;
        QTest::newRow("80") << 80 << true;
        QTest::newRow("79") << 79 << false;
        QTest::newRow("60") << 60 << false;
    }
    void releaseDistanceDecides()
    {
        QFETCH(int, distance);
        QFETCH(bool, popped);
        VirtualClock clock;
        Stack stack;
        QWidget *beneath = stack.root->view();
        // Ten slow steps (well under 600 pt/s), starting on the screen's button.
        Pointer pointer(&stack.window);
        pointer.press(QPoint(100, 150), 0);
        for (int i = 1; i <= 10; ++i)
            pointer.move(QPoint(100 + distance * i / 10, 150), i * 50);
        QCOMPARE(stack.top->view()->x(), distance);
        QVERIFY(beneath->isVisible());
        QCOMPARE(beneath->x(), int(std::lround(distance / 2.0 - 375 / 2.0)));
        QCOMPARE(beneath->y(), stack.top->view()->y());
        pointer.release(QPoint(100 + distance, 150), 550);
        QVERIFY(BackGesture::isSliding(stack.nav));
        clock.advance(BackGesture::kSlideMs);
        flushDeletes();
        QVERIFY(!BackGesture::isSliding(stack.nav));
        QCOMPARE(stack.clicks, 0);
        if (popped) {
            QVERIFY(!stack.top);
            QCOMPARE(stack.nav->viewControllers(), QList<ViewController *>{stack.root});
            QCOMPARE(beneath->x(), 0);
            QVERIFY(beneath->isVisible());
        } else {
            QCOMPARE(stack.nav->topViewController(), stack.top.data());
            QCOMPARE(stack.top->view()->x(), 0);
            QVERIFY(!beneath->isVisible());
        }
    }

    // The start rule: sideways, and slower than 600 pt/s to the right at the start.
    void startRule_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("begins");
        QTest::newRow("12 pt in 21 ms (571 pt/s)") << 12 << 0 << 21 << true;
        QTest::newRow("12 pt in 20 ms (600 pt/s)") << 12 << 0 << 20 << false;
        QTest::newRow("flick") << 30 << 0 << 10 << false;
        QTest::newRow("mostly down") << 6 << 12 << 50 << false;
        QTest::newRow("diagonal") << 9 << 9 << 50 << false;
        QTest::newRow("to the left") << -12 << 0 << 50 << true;
    }
    void startRule()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, ms);
        QFETCH(bool, begins);
        VirtualClock clock;
        Stack stack;
        PanGestureRecognizer *pan = BackGesture::panGestureRecognizer(stack.nav);
        Pointer pointer(&stack.window);
        pointer.press(QPoint(100, 300), 0);
        pointer.move(QPoint(100 + dx, 300 + dy), ms);
        QCOMPARE(pan->isActive(), begins);
        // A drag to the left never moves the screen left of 0; a declined one moves nothing.
        pointer.move(QPoint(100 + 3 * dx, 300 + 3 * dy), 3 * ms + 200);
        QCOMPARE(stack.top->view()->x(), begins ? std::max(0, 3 * dx) : 0);
        pointer.release(QPoint(100 + 3 * dx, 300 + 3 * dy), 3 * ms + 250);
        clock.advance(BackGesture::kSlideMs);
        flushDeletes();
        QVERIFY(stack.top);
    }

    // A vertical drag over a list scrolls the list and leaves the screen in place.
    void verticalDragScrollsTheList()
    {
        VirtualClock clock;
        Stack stack;
        struct Rows : TableViewDataSource
        {
            int numberOfRowsInSection(TableView *, int) override { return 50; }
            TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) override
            {
                return new TableViewCell;
            }
        } rows;
        auto *table = new TableView(TableView::Style::Plain, stack.top->view());
        table->setGeometry(0, 200, 375, 400);
        table->setDataSource(&rows);
        table->reloadData();
        table->show();
        Pointer pointer(&stack.window);
        pointer.press(QPoint(100, 500), 0);
        for (int i = 1; i <= 5; ++i)
            pointer.move(QPoint(100 + i, 500 - 20 * i), 50 * i);
        pointer.release(QPoint(105, 400), 300);
        QVERIFY(table->contentOffset().y() > 0);
        QCOMPARE(stack.top->view()->x(), 0);
        table->setDataSource(nullptr);
    }

    // A drag that is cut off (the button is no longer held) slides back.
    void cancelledDragSlidesBack()
    {
        VirtualClock clock;
        Stack stack;
        Pointer pointer(&stack.window);
        pointer.press(QPoint(100, 300), 0);
        for (int i = 1; i <= 10; ++i)
            pointer.move(QPoint(100 + 15 * i, 300), 50 * i);
        QCOMPARE(stack.top->view()->x(), 150);
        pointer.move(QPoint(260, 300), 560, Qt::NoButton);
        clock.advance(BackGesture::kSlideMs);
        flushDeletes();
        QCOMPARE(stack.nav->topViewController(), stack.top.data());
        QCOMPARE(stack.top->view()->x(), 0);
        QVERIFY(!stack.root->view()->isVisible());

        // Switching the gesture off during a drag also slides back.
        pointer.press(QPoint(100, 300), 1000);
        for (int i = 1; i <= 10; ++i)
            pointer.move(QPoint(100 + 15 * i, 300), 1000 + 50 * i);
        BackGesture::setEnableBackGesture(stack.nav, false);
        clock.advance(BackGesture::kSlideMs);
        QCOMPARE(stack.top->view()->x(), 0);
        pointer.release(QPoint(250, 300), 1600);
        clock.advance(BackGesture::kSlideMs);
        flushDeletes();
        QVERIFY(stack.top);
    }

    // A tap still reaches the screen; the root screen of a stack never moves.
    void tapsAndTheRootScreen()
    {
        VirtualClock clock;
        Stack stack;
        Pointer pointer(&stack.window);
        pointer.press(QPoint(100, 100), 0);
        pointer.release(QPoint(100, 100), 50);
        QCOMPARE(stack.clicks, 1);

        stack.nav->popViewControllerAnimated(false);
        flushDeletes();
        pointer.press(QPoint(100, 300), 1000);
        for (int i = 1; i <= 10; ++i)
            pointer.move(QPoint(100 + 15 * i, 300), 1000 + 50 * i);
        QVERIFY(!BackGesture::panGestureRecognizer(stack.nav)->isActive());
        QCOMPARE(stack.root->view()->x(), 0);
        pointer.release(QPoint(250, 300), 1600);
    }

    // On, it is the one back gesture (the edge drag stands aside); off, the recogniser leaves the view.
    void switchingOnAndOff()
    {
        VirtualClock clock;
        Stack stack;
        PanGestureRecognizer *pan = BackGesture::panGestureRecognizer(stack.nav);
        QVERIFY(BackGesture::enableBackGesture(stack.nav));
        QCOMPARE(pan->view(), stack.nav->view());
        QVERIFY(stack.nav->isInteractivePopOverridden());
        QVERIFY(stack.nav->isInteractivePopEnabled());
        QCOMPARE(BackGesture::panGestureRecognizer(stack.nav), pan);

        // A drag from the edge moves the screen with the pointer, as the full-screen gesture does.
        Pointer pointer(&stack.window);
        pointer.press(QPoint(5, 300), 0);
        for (int i = 1; i <= 10; ++i)
            pointer.move(QPoint(5 + 10 * i, 300), 50 * i);
        QVERIFY(pan->isActive());
        QCOMPARE(stack.top->view()->x(), 100);
        pointer.release(QPoint(105, 300), 550);
        clock.advance(BackGesture::kSlideMs);
        flushDeletes();
        QVERIFY(!stack.top);

        BackGesture::setEnableBackGesture(stack.nav, false);
        QVERIFY(!BackGesture::enableBackGesture(stack.nav));
        QCOMPARE(pan->view(), nullptr);
        QVERIFY(!stack.nav->isInteractivePopOverridden());
    }
};

QTEST_MAIN(TestBackGesture)
#include "tst_back_gesture.moc"
