/*
 * Tests the ScrollView state machine by driving a real view through drags, releases, flings,
 * animated offset changes and page snaps, then checking the exact order of stateChanged emissions.
 * Each test creates a VirtualClock before the view and advances it to run motions to their end
 * without real waiting. StateLog records every emitted state and, at the moment of emission,
 * checks that state(), isDragging() and isDecelerating() agree with it. The drag helper advances
 * the caller's time variable, so when the later endDrag is called relative to that time decides
 * whether a moving finger or a still one is released.
 */
#include "Foundation/Scheduler.h"
#include "UI/ScrollView.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
using State = ScrollView::State;

// The viewport is 375×667 and the content is 4000 tall, which leaves room to scroll up or down
// from the offset of 1000 that most tests start at.
std::unique_ptr<ScrollView> makeScrollView()
{
    auto sv = std::make_unique<ScrollView>();
    sv->resize(375, 667);
    sv->setContentSize(QSizeF(375, 4000));
    sv->show();
    return sv;
}

// Records every state change, and checks each against the flags read at the same moment.
class StateLog : public QObject
{
public:
    // Being a QObject, the log drops this connection when it is destroyed. Tests declare it after
    // the view, so it goes first and the lambda never sees a dead view.
    explicit StateLog(ScrollView *sv)
    {
        connect(sv, &ScrollView::stateChanged, this, [this, sv](State s) {
            states << s;
            // A failing QCOMPARE here returns only from the lambda, but the failure is still
            // recorded against the running test.
            QCOMPARE(sv->state(), s);
            QCOMPARE(sv->isDragging(), s == State::Dragging);
            QCOMPARE(sv->isDecelerating(), s == State::Decelerating);
        });
    }
    QList<State> states;
};

// Moves the finger by dy in ten moves of 10 ms.
void drag(ScrollView &sv, qreal dy, qint64 &t)
{
    // With dy = -200 the finger goes from (100, 400) to (100, 200) over 100 ms of t. For example,
    // the fifth move is at (100, 300) when t is 50 ms past the start.
    const QPointF from(100, 400);
    sv.beginDrag(from, t);
    for (int i = 1; i <= 10; ++i) {
        t += 10;
        sv.dragTo(from + QPointF(0, dy * i / 10.0), t);
    }
}
} // namespace

class TestScrollViewState : public QObject
{
    Q_OBJECT
private slots:
    void flingGoesDraggingDeceleratingInactive()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        sv->setContentOffset(QPointF(0, 1000));
        StateLog log(sv.get());
        QCOMPARE(sv->state(), State::Inactive);
        qint64 t = 0;
        // The finger moves 200 px up in 100 ms, and the release below comes at the same t, so it
        // lands on a moving finger and starts a fling.
        drag(*sv, -200, t);
        // The release is announced while the view is neither dragging nor decelerating; the motion
        // starts after the announcement.
        QList<bool> animatingAtRelease;
        connect(sv.get(), &ScrollView::didEndDragging, sv.get(), [&] {
            animatingAtRelease << sv->isAnimating();
            QCOMPARE(sv->state(), State::Inactive);
        });
        sv->endDrag(QPointF(100, 200), t);
        QCOMPARE(animatingAtRelease, QList<bool>{false});
        // Inactive sits between Dragging and Decelerating because the release is announced before
        // the motion begins.
        QCOMPARE(log.states, (QList<State>{State::Dragging, State::Inactive, State::Decelerating}));
        QVERIFY(sv->isAnimating());
        // 5000 ms is enough for this fling to come to rest, and its end is reported as a return to
        // Inactive.
        clock.advance(5000);
        QCOMPARE(log.states,
                 (QList<State>{State::Dragging, State::Inactive, State::Decelerating, State::Inactive}));
        QVERIFY(!sv->isAnimating());
    }

    void stillReleaseGoesInactive()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        sv->setContentOffset(QPointF(0, 1000));
        StateLog log(sv.get());
        qint64 t = 0;
        drag(*sv, -100, t);
        // The release comes 300 ms after the last move and at the same point, so the finger is
        // still and no motion follows.
        sv->endDrag(QPointF(100, 300), t + 300);
        QCOMPARE(log.states, (QList<State>{State::Dragging, State::Inactive}));
    }

    void pressCatchesADeceleration()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        sv->setContentOffset(QPointF(0, 1000));
        qint64 t = 0;
        drag(*sv, -200, t);
        sv->endDrag(QPointF(100, 200), t);
        clock.advance(50);
        // The log is attached after the fling has started, so it records only the changes caused
        // by the new press.
        StateLog log(sv.get());
        sv->beginDrag(QPointF(100, 300), t + 50);
        // Straight from the motion to the finger: never Inactive in between.
        QCOMPARE(log.states, (QList<State>{State::Dragging}));
        QVERIFY(!sv->isAnimating());
    }

    void animatedChangesGoAnimatingInactive()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        StateLog log(sv.get());
        QSignalSpy ended(sv.get(), &ScrollView::didEndScrollingAnimation);
        // The true argument asks for an animated change. The state switches to Animating at once,
        // before any time passes.
        sv->setContentOffset(QPointF(0, 500), true);
        QCOMPARE(sv->state(), State::Animating);
        QVERIFY(sv->isAnimating());
        // 400 ms is enough for this animation to reach its target, and didEndScrollingAnimation
        // fires exactly once.
        clock.advance(400);
        QCOMPARE(sv->contentOffset(), QPointF(0, 500));
        QCOMPARE(log.states, (QList<State>{State::Animating, State::Inactive}));
        QCOMPARE(ended.count(), 1);
        // A change by code stops an animation and the state ends with it.
        sv->setContentOffset(QPointF(0, 0), true);
        clock.advance(100);
        // A plain set made 100 ms into the second animation ends it, and the state is Inactive
        // right after the call.
        sv->setContentOffset(QPointF(0, 100));
        QCOMPARE(sv->state(), State::Inactive);
        QVERIFY(!sv->isAnimating());
    }

    void pageSnapIsADeceleration()
    {
        VirtualClock clock;
        ScrollView sv;
        sv.resize(375, 667);
        // The content is four pages wide and one page tall, so only horizontal paging is possible.
        sv.setContentSize(QSizeF(375 * 4, 667));
        sv.setPagingEnabled(true);
        sv.show();
        StateLog log(&sv);
        QSignalSpy ended(&sv, &ScrollView::didEndDecelerating);
        sv.beginDrag(QPointF(300, 300), 0);
        sv.dragTo(QPointF(100, 300), 100);
        // The release is still (300 ms after the last move), yet the state is Decelerating: the
        // snap to a page is the motion. It settles on the second page, at x 375.
        sv.endDrag(QPointF(100, 300), 400);
        QCOMPARE(sv.state(), State::Decelerating);
        clock.advance(400);
        QCOMPARE(sv.contentOffset(), QPointF(375, 0));
        QCOMPARE(log.states,
                 (QList<State>{State::Dragging, State::Inactive, State::Decelerating, State::Inactive}));
        QCOMPARE(ended.count(), 1);
    }

    void observerMayDeleteTheViewOnAStateChange()
    {
        VirtualClock clock;
        auto *sv = new ScrollView;
        sv->resize(375, 667);
        sv->setContentSize(QSizeF(375, 4000));
        QPointer<ScrollView> guard(sv);
        // The observer deletes the view from inside its own stateChanged emission, and the
        // QPointer records that it is gone.
        connect(sv, &ScrollView::stateChanged, sv, [sv](State s) {
            if (s == State::Decelerating)
                delete sv;
        });
        qint64 t = 0;
        sv->setContentOffset(QPointF(0, 1000));
        drag(*sv, -200, t);
        sv->endDrag(QPointF(100, 200), t);
        QVERIFY(guard.isNull());
        // Advancing the clock afterwards runs whatever has come due with the view deleted. The
        // test passes if nothing touches the dead view.
        clock.advance(100);
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test function.
QTEST_MAIN(TestScrollViewState)
#include "tst_scrollviewstate.moc"
