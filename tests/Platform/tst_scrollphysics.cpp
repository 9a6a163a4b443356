/*
 * Tests ScrollPhysics one rule at a time: rubber-band dragging past the edges, release velocity
 * from touch samples, what a release leads to, page targets, and step-by-step deceleration,
 * springs and tweens. Times are in milliseconds and velocities in pixels per millisecond; the
 * content moves against the finger, so a finger moving up gives a positive velocity. Expected
 * fling results come from freeFling, which sums the friction series in closed form, so Axis::step
 * is checked against that formula one millisecond at a time.
 */
#include "UI/ScrollPhysics.h"

#include <QTest>

#include <cmath>

namespace {
using Sample = ScrollPhysics::Sample;

// Where an axis came to rest and how many steps it took to get there.
struct Settled
{
    qreal position;
    int frames;
};

// Runs one axis of a deceleration from position with velocity until it rests (at most 20 s).
Settled settle(qreal position, qreal velocity, qreal lo, qreal hi, bool bounces)
{
    ScrollPhysics::Axis axis;
    axis.position = position;
    axis.velocity = velocity;
    int frames = 0;
    // The 20,000-step cap ends the loop even if an axis never reports done; each step counts as
    // one millisecond.
    while (!axis.done && frames < 20000) {
        axis.step(lo, hi, bounces);
        ++frames;
    }
    return {axis.position, frames};
}

// A free fling keeps kFriction of its velocity per ms and stops on the first frame below
// kStopVelocity: the frame count and the distance of that geometric series.
Settled freeFling(qreal position, qreal velocity)
{
    const qreal f = ScrollPhysics::kFriction;
    // After n frames the velocity is v·f^n; the first n with |v|·f^n below kStopVelocity is
    // floor(log(stop/|v|) / log f) + 1.
    const int frames =
        int(std::floor(std::log(ScrollPhysics::kStopVelocity / std::abs(velocity)) / std::log(f))) + 1;
    // The distance is v(1 + f + … + f^(n−1)) = v(1 − f^n)/(1 − f), added to the starting position.
    return {position + velocity * (1 - std::pow(f, frames)) / (1 - f), frames};
}
} // namespace

class TestScrollPhysics : public QObject
{
    Q_OBJECT
private slots:
    // Inside the range a drag moves 1:1; past an edge with bounce it moves at half speed. From 20,
    // a drag of −60 spends 20 reaching 0, and the other 40 at half gives −20. From −50, +130
    // spends 100 at half to reach 0, and the other 30 goes on inside to 30. Without bounce, moves
    // stop at the edge; an offset already outside may come back in at half speed but cannot go
    // further out.
    void rubberBand_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("delta");
        QTest::addColumn<bool>("bounces");
        QTest::addColumn<qreal>("expected");
        // Range [0, 1000] throughout.
        QTest::newRow("inside, 1:1") << 100.0 << 50.0 << true << 150.0;
        QTest::newRow("past the top at half") << 0.0 << -100.0 << true << -50.0;
        QTest::newRow("20 inside, 40 past the top") << 20.0 << -60.0 << true << -20.0;
        QTest::newRow("back from past the top") << -50.0 << 100.0 << true << 0.0;
        QTest::newRow("back past the top and on inside") << -50.0 << 130.0 << true << 30.0;
        QTest::newRow("past the bottom at half") << 1000.0 << 100.0 << true << 1050.0;
        QTest::newRow("back from past the bottom") << 1050.0 << -100.0 << true << 1000.0;
        QTest::newRow("without bounce the top holds") << 10.0 << -100.0 << false << 0.0;
        QTest::newRow("without bounce the bottom holds") << 990.0 << 100.0 << false << 1000.0;
        QTest::newRow("without bounce, outside stays outside") << -30.0 << -10.0 << false << -30.0;
        QTest::newRow("without bounce, outside may come back") << -30.0 << 10.0 << false << -25.0;
    }
    void rubberBand()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, delta);
        QFETCH(bool, bounces);
        QFETCH(qreal, expected);
        QCOMPARE(ScrollPhysics::rubberBand(offset, delta, 0, 1000, bounces), expected);
    }

    // Content velocity is the opposite of the finger's: the finger moves 300 → 100 in 100 ms,
    // giving +2. In the second row the sample at 0 lies outside the 100 ms window, so only 290 →
    // 240 over 50 ms counts, giving 1. A speed of 2000/100 = 20 is clamped to 8. With horizontal
    // false the x part is 0. A release with no sample in the window, or with a single sample,
    // gives no velocity.
    void releaseVelocity_data()
    {
        QTest::addColumn<QVector<Sample>>("samples");
        QTest::addColumn<qint64>("release");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("finger up 200 in 100 ms: content down at 2")
            << QVector<Sample>{{{0, 300}, 0}, {{0, 200}, 50}, {{0, 100}, 100}} << qint64(100) << false
            << QPointF(0, 2);
        QTest::newRow("only the last 100 ms count")
            << QVector<Sample>{{{0, 900}, 0}, {{0, 290}, 200}, {{0, 240}, 250}} << qint64(250) << false
            << QPointF(0, 1);
        QTest::newRow("clamped to the highest speed")
            << QVector<Sample>{{{0, 2100}, 0}, {{0, 100}, 100}} << qint64(100) << false << QPointF(0, 8);
        QTest::newRow("both axes where both scroll") << QVector<Sample>{{{100, 100}, 0}, {{150, 50}, 100}}
                                                     << qint64(100) << true << QPointF(-0.5, 0.5);
        QTest::newRow("an axis that cannot scroll has none")
            << QVector<Sample>{{{100, 100}, 0}, {{150, 50}, 100}} << qint64(100) << false << QPointF(0, 0.5);
        QTest::newRow("a hold longer than the window")
            << QVector<Sample>{{{0, 300}, 0}, {{0, 100}, 50}} << qint64(400) << false << QPointF();
        QTest::newRow("a release at the press")
            << QVector<Sample>{{{0, 300}, 0}} << qint64(0) << false << QPointF();
    }
    void releaseVelocity()
    {
        QFETCH(QVector<Sample>, samples);
        QFETCH(qint64, release);
        QFETCH(bool, horizontal);
        QFETCH(QPointF, expected);
        // The current position passed in is the last sample's own position, so the finger has not
        // moved since that sample.
        const QPointF v =
            ScrollPhysics::releaseVelocity(samples, samples.last().pos, release, horizontal, true);
        QCOMPARE(v, expected);
    }

    // Samples every 10 ms over one second, with the finger moving +1 px per ms; after trimming,
    // the oldest kept sample is at most two velocity windows old, and the velocity is still −1.
    void trimKeepsTheVelocityWindow()
    {
        QVector<Sample> samples;
        for (qint64 t = 0; t <= 1000; t += 10)
            samples.append({{0, qreal(t)}, t});
        ScrollPhysics::trimSamples(samples, 1000);
        QVERIFY(samples.first().time >= 1000 - 2 * ScrollPhysics::kVelocityWindow);
        QCOMPARE(ScrollPhysics::releaseVelocity(samples, samples.last().pos, 1000, false, true),
                 QPointF(0, -1));
    }

    // Inside the range, 0.05 rests and 0.5 flings, both keeping their velocity; past an edge the
    // release decelerates with its velocity zeroed, which is a bounce; 0.005 past the bottom still
    // counts as inside.
    void release_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPointF>("velocity");
        QTest::addColumn<bool>("willDecelerate");
        QTest::addColumn<QPointF>("velocityAfter");
        // Range (0, 0) to (0, 1000).
        QTest::newRow("slow release inside rests")
            << QPointF(0, 500) << QPointF(0, 0.05) << false << QPointF(0, 0.05);
        QTest::newRow("fast release inside flings")
            << QPointF(0, 500) << QPointF(0, 0.5) << true << QPointF(0, 0.5);
        QTest::newRow("release past the top only bounces")
            << QPointF(0, -40) << QPointF(0, 2) << true << QPointF(0, 0);
        QTest::newRow("still release past the bottom bounces")
            << QPointF(0, 1030) << QPointF() << true << QPointF();
        QTest::newRow("at the edge is inside") << QPointF(0, 1000.005) << QPointF() << false << QPointF();
    }
    void release()
    {
        QFETCH(QPointF, offset);
        QFETCH(QPointF, velocity);
        QFETCH(bool, willDecelerate);
        QFETCH(QPointF, velocityAfter);
        const auto r = ScrollPhysics::release(offset, velocity, {{0, 0}, {0, 1000}, true});
        QCOMPARE(r.willDecelerate, willDecelerate);
        QCOMPARE(r.velocity, velocityAfter);
    }

    // With pages of 375, half a page is 187.5: from 150 the target goes back to 0, and from 200 it
    // goes on to 375. A velocity of 0.5 moves a page on, but 0.25 does not. Starting from 375, a
    // flick at 800 goes at most one page, to 750. Targets stay within [0, 1500].
    void pageTarget_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("dragStart");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<qreal>("expected");
        // Pages of 375, range [0, 1500] (five pages).
        QTest::newRow("less than half a page back") << 150.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("more than half a page on") << 200.0 << 0.0 << 0.0 << 375.0;
        QTest::newRow("a flick on moves a page") << 100.0 << 0.0 << 0.5 << 375.0;
        QTest::newRow("a slow move stays") << 100.0 << 0.0 << 0.25 << 0.0;
        QTest::newRow("a flick back from the next page") << 300.0 << 0.0 << -0.5 << 0.0;
        QTest::newRow("a flick goes at most a page from the start") << 800.0 << 375.0 << 1.0 << 750.0;
        QTest::newRow("a slow drag over two pages stays there") << 800.0 << 0.0 << 0.0 << 750.0;
        QTest::newRow("not past the last page") << 1600.0 << 1500.0 << 1.0 << 1500.0;
        QTest::newRow("not before the first page") << -60.0 << 0.0 << -1.0 << 0.0;
    }
    void pageTarget()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, dragStart);
        QFETCH(qreal, velocity);
        QFETCH(qreal, expected);
        QCOMPARE(ScrollPhysics::pageTarget(offset, dragStart, 375, velocity, 0, 1500), expected);
    }

    // From 200 with no velocity the release snaps toward page 375 and decelerates; resting exactly
    // on 375, it stays without decelerating.
    void pagingReleaseSnapsOrStays()
    {
        const ScrollPhysics::Range range{{0, 0}, {1500, 0}, true};
        const auto snap = ScrollPhysics::pagingRelease(QPointF(200, 0), QPointF(), QPointF(),
                                                       QSizeF(375, 667), true, false, range);
        QVERIFY(snap.willDecelerate);
        QCOMPARE(snap.pageTarget, QPointF(375, 0));
        const auto stay = ScrollPhysics::pagingRelease(QPointF(375, 0), QPointF(2, 0), QPointF(375, 0),
                                                       QSizeF(375, 667), false, false, range);
        QVERIFY(!stay.willDecelerate);
        QCOMPARE(stay.pageTarget, QPointF(375, 0));
    }

    // Release velocity and position in; rest position and frame count (ms) out.
    void deceleration_data()
    {
        QTest::addColumn<qreal>("position");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<bool>("bounces");
        QTest::addColumn<qreal>("rest");
        QTest::addColumn<int>("minFrames");
        QTest::addColumn<int>("maxFrames");
        // Range [0, 10000].
        const Settled one = freeFling(500, 1);
        const Settled half = freeFling(500, -0.5);
        const Settled fastest = freeFling(100, 8);
        QTest::newRow("fling at 1 px/ms") << 500.0 << 1.0 << true << one.position << one.frames << one.frames;
        QTest::newRow("fling back at 0.5 px/ms")
            << 500.0 << -0.5 << true << half.position << half.frames << half.frames;
        QTest::newRow("fling at the highest speed")
            << 100.0 << 8.0 << true << fastest.position << fastest.frames << fastest.frames;
        // Even below the stop speed the axis takes one step of its velocity, 500 + 0.019, and then
        // stops.
        QTest::newRow("below the stop speed: one frame") << 500.0 << 0.019 << true << 500.019 << 1 << 1;
        // A bounce settles on the edge in about half a second.
        QTest::newRow("released 50 past the top") << -50.0 << 0.0 << true << 0.0 << 300 << 700;
        QTest::newRow("released 100 past the bottom") << 10100.0 << 0.0 << true << 10000.0 << 300 << 700;
        QTest::newRow("fling across the top bounces back") << 300.0 << -3.0 << true << 0.0 << 400 << 1200;
        // Without bounce, a fling at −3 px/ms from 300 stops exactly on 0 within 100 to 120 steps.
        QTest::newRow("without bounce the fling stops at the edge")
            << 300.0 << -3.0 << false << 0.0 << 100 << 120;
        // Without bounce, an offset past the edge is put on the edge in a single step.
        QTest::newRow("without bounce an outside offset snaps in") << -50.0 << 0.0 << false << 0.0 << 1 << 1;
    }
    void deceleration()
    {
        QFETCH(qreal, position);
        QFETCH(qreal, velocity);
        QFETCH(bool, bounces);
        QFETCH(qreal, rest);
        QFETCH(int, minFrames);
        QFETCH(int, maxFrames);
        const Settled s = settle(position, velocity, 0, 10000, bounces);
        QVERIFY2(std::abs(s.position - rest) < 1e-6, qPrintable(QString::number(s.position)));
        QVERIFY2(s.frames >= minFrames && s.frames <= maxFrames, qPrintable(QString::number(s.frames)));
    }

    void bounceFollowsAnEdgeThatMoves()
    {
        // Released at -110 past a top edge of 0 that becomes -60 (a header making room): rests at -60.
        ScrollPhysics::Axis axis{-110, 0};
        // Fifty steps against a top edge at 0 leave the spring running toward the low edge.
        for (int i = 0; i < 50; ++i)
            axis.step(0, 10000, true);
        QVERIFY(axis.spring && axis.springLow && !axis.done);
        int frames = 0;
        // With the low edge moved to −60, the spring is stepped until done and rests exactly on
        // the new edge.
        while (!axis.done && ++frames < 5000)
            axis.step(-60, 10000, true);
        QCOMPARE(axis.position, -60.0);
    }

    void motionAdvancesBothAxes()
    {
        // One axis flings, the other rests: the motion ends when both are done.
        ScrollPhysics motion = ScrollPhysics::deceleration(QPointF(100, 500), QPointF(0, 1));
        const ScrollPhysics::Range range{{0, 0}, {1000, 10000}, true};
        QPointF offset(100, 500);
        // advance takes the time since the motion started: 16 ms of a 1 px/ms fling moves y by
        // between 15 and 16, while x, with no velocity, stays at 100.
        ScrollPhysics::Frame frame = motion.advance(16, offset, range);
        QVERIFY(!frame.done);
        QCOMPARE(frame.offset.x(), 100.0);
        QVERIFY(frame.offset.y() > 515 && frame.offset.y() < 516);
        // A time far past the end finishes the motion at the freeFling rest position.
        frame = motion.advance(20000, frame.offset, range);
        QVERIFY(frame.done);
        QVERIFY(std::abs(frame.offset.y() - freeFling(500, 1).position) < 1e-6);
        // A frame that goes back in time moves nothing.
        QCOMPARE(motion.advance(100, frame.offset, range).offset, frame.offset);
    }

    // The halfway row fits 1 − (1 − t)³ at t = 0.5, which is 7/8: y = 875 and scale 1 + 0.875 =
    // 1.875. Times past 300 ms stay on the end values.
    void tweenEasesOut_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("done");
        QTest::newRow("start") << 0 << 0.0 << 1.0 << false;
        QTest::newRow("half the time, 7/8 of the way") << 150 << 875.0 << 1.875 << false;
        QTest::newRow("end") << 300 << 1000.0 << 2.0 << true;
        QTest::newRow("late frame") << 450 << 1000.0 << 2.0 << true;
    }
    void tweenEasesOut()
    {
        QFETCH(int, time);
        QFETCH(qreal, y);
        QFETCH(qreal, scale);
        QFETCH(bool, done);
        ScrollPhysics motion = ScrollPhysics::tween(QPointF(0, 0), QPointF(0, 1000), 1, 2, 300);
        const auto frame = motion.advance(time, QPointF(), {{0, 0}, {0, 0}, true});
        QCOMPARE(frame.offset, QPointF(0, y));
        QCOMPARE(frame.scale, scale);
        QCOMPARE(frame.done, done);
    }
};

QTEST_GUILESS_MAIN(TestScrollPhysics)
#include "tst_scrollphysics.moc"
