// The animation factories: how each one is set up, and opacity, group and path animations run on the
// virtual clock.
#include "Common/JVCommon.h"
#include "Foundation/Scheduler.h"
#include "UI/Animation.h"

#include <QGraphicsOpacityEffect>
#include <QGraphicsWidget>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTest>
#include <QWidget>
#include <QtMath>

#include <limits>
#include <memory>

// The animations made in the data function are parented to m_owner, so they live until the test
// object goes. The run tests use a VirtualClock, so the animations move only as far as the test
// advances it.
class TestAnimationFactories : public QObject
{
    Q_OBJECT
private:
    QObject m_owner; // holds the animations of the table

    // Reparenting lets the animation outlive the data function and be deleted with m_owner. The
    // animation is returned as QObject * because that is the column's type.
    QObject *own(QAbstractAnimation *animation)
    {
        animation->setParent(&m_owner);
        return animation;
    }

private slots:
    void configuration_data()
    {
        QTest::addColumn<QObject *>("animation");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("duration"); // of one loop, in ms
        QTest::addColumn<int>("loopCount");
        QTest::addColumn<int>("easing");
        QTest::addColumn<QVariant>("start");  // invalid: from the target's current value
        QTest::addColumn<QVariant>("middle"); // at half of a loop; invalid when not set
        QTest::addColumn<QVariant>("end");

        // none is an invalid QVariant, used for a start, middle or end value that is not set.
        const QVariant none;
        const double inf = std::numeric_limits<double>::infinity();
        // Factory times are seconds, and a loop goes out and back. opacityForever(0.5) gives loops
        // of 1000 ms from 1 to 0 to 1, without end (-1). opacityTimes(3, 0.25) gives three loops
        // of 500 ms through 0.4. A count of 0 still runs once, and an infinite count becomes -1.
        QTest::newRow("opacity forever")
            << own(JVCommon::opacityForever_Animation(0.5)) << QByteArray("opacity") << 1000 << -1
            << int(QEasingCurve::Linear) << QVariant(1.0) << QVariant(0.0) << QVariant(1.0);
        QTest::newRow("opacity times")
            << own(JVCommon::opacityTimes_Animation(3, 0.25)) << QByteArray("opacity") << 500 << 3
            << int(QEasingCurve::InOutQuad) << QVariant(1.0) << QVariant(0.4) << QVariant(1.0);
        QTest::newRow("opacity zero times")
            << own(JVCommon::opacityTimes_Animation(0, 1)) << QByteArray("opacity") << 2000 << 1
            << int(QEasingCurve::InOutQuad) << QVariant(1.0) << QVariant(0.4) << QVariant(1.0);
        QTest::newRow("opacity infinite times")
            << own(JVCommon::opacityTimes_Animation(inf, 1)) << QByteArray("opacity") << 2000 << -1
            << int(QEasingCurve::InOutQuad) << QVariant(1.0) << QVariant(0.4) << QVariant(1.0);
        // moveX(0.3, 40) runs 300 ms to 40 from wherever the target is, because no start is set. A
        // negative duration becomes 0 ms.
        QTest::newRow("move x") << own(JVCommon::moveX(0.3, 40)) << QByteArray("x") << 300 << 1
                                << int(QEasingCurve::Linear) << none << none << QVariant(40.0);
        QTest::newRow("move y, negative duration")
            << own(JVCommon::moveY(-1, -12)) << QByteArray("y") << 0 << 1 << int(QEasingCurve::Linear) << none
            << none << QVariant(-12.0);
        // scale(2, 1, 0.2, 4) gives four loops of 400 ms, from 1 up to 2 and back.
        QTest::newRow("scale") << own(JVCommon::scale(2, 1, 0.2, 4)) << QByteArray("scale") << 400 << 4
                               << int(QEasingCurve::Linear) << QVariant(1.0) << QVariant(2.0)
                               << QVariant(1.0);
        QTest::newRow("move to point")
            << own(JVCommon::movepoint({5, 6})) << QByteArray("pos") << 250 << 1 << int(QEasingCurve::Linear)
            << none << none << QVariant(QPointF(5, 6));
        // The corner path runs right 100 and then down 100. keyframeAniamtion(corner, 2, 2) gives
        // two InQuad loops of 2000 ms. Its key value at 0.5 is the corner (100, 0), half of the
        // 200-long path.
        QPainterPath corner({0, 0});
        corner.lineTo(100, 0);
        corner.lineTo(100, 100);
        QTest::newRow("along a path") << own(JVCommon::keyframeAniamtion(corner, 2, 2)) << QByteArray("pos")
                                      << 2000 << 2 << int(QEasingCurve::InQuad) << QVariant(QPointF(0, 0))
                                      << QVariant(QPointF(100, 0)) << QVariant(QPointF(100, 100));
        // A path with only its start point gives that point as both start and end, with no middle
        // key.
        QTest::newRow("along an empty path")
            << own(JVCommon::keyframeAniamtion(QPainterPath({7, 8}), 1, 1)) << QByteArray("pos") << 1000 << 1
            << int(QEasingCurve::InQuad) << QVariant(QPointF(7, 8)) << none << QVariant(QPointF(7, 8));
        // Repetitions of a rotation add up: one run of the summed time and angle.
        QTest::newRow("rotation, 3 half turns")
            << own(JVCommon::rotation(0.5, M_PI, 1, 3)) << QByteArray("rotation") << 1500 << 1
            << int(QEasingCurve::Linear) << none << none << QVariant(540.0);
        // Angles are given in radians and come out in degrees. rotation(0.5, π, 1, 3) is 3 × 0.5 s
        // = 1500 ms and 3 × 180 = 540. In this row, π / 2 with axis -1 and count 0 runs once for
        // 1000 ms to -90. An axis of 0, or a NaN angle, ends at 0, while the NaN row still sums
        // its time to 2 × 1000 ms.
        QTest::newRow("rotation, other way, count 0")
            << own(JVCommon::rotation(1, M_PI / 2, -1, 0)) << QByteArray("rotation") << 1000 << 1
            << int(QEasingCurve::Linear) << none << none << QVariant(-90.0);
        QTest::newRow("rotation, no axis")
            << own(JVCommon::rotation(1, M_PI, 0, 1)) << QByteArray("rotation") << 1000 << 1
            << int(QEasingCurve::Linear) << none << none << QVariant(0.0);
        QTest::newRow("rotation, not a number")
            << own(JVCommon::rotation(1, qQNaN(), 1, 2)) << QByteArray("rotation") << 2000 << 1
            << int(QEasingCurve::Linear) << none << none << QVariant(0.0);
    }
    // Every factory must return a stopped QPropertyAnimation without a target. The row's values
    // are compared one by one, and the middle only when the row sets one.
    void configuration()
    {
        QFETCH(QObject *, animation);
        QFETCH(QByteArray, property);
        QFETCH(int, duration);
        QFETCH(int, loopCount);
        QFETCH(int, easing);
        QFETCH(QVariant, start);
        QFETCH(QVariant, middle);
        QFETCH(QVariant, end);
        auto *made = qobject_cast<QPropertyAnimation *>(animation);
        QVERIFY(made);
        QCOMPARE(made->state(), QAbstractAnimation::Stopped);
        QVERIFY(!made->targetObject());
        QCOMPARE(made->propertyName(), property);
        QCOMPARE(made->duration(), duration);
        QCOMPARE(made->loopCount(), loopCount);
        QCOMPARE(int(made->easingCurve().type()), easing);
        QCOMPARE(made->startValue(), start);
        if (middle.isValid())
            QCOMPARE(made->keyValueAt(0.5), middle);
        QCOMPARE(made->endValue(), end);
    }

    // Opacity of a widget through its opacity effect: 1 to 0.4 and back with ease-in each way, twice,
    // then the animation stays (stopped, not deleted) with the widget fully opaque again.
    void opacityRunsOnWidget()
    {
        VirtualClock clock;
        QWidget widget;
        std::unique_ptr<QPropertyAnimation> animation(JVCommon::opacityTimes_Animation(2, 0.5));
        // The animation drives the object of the widget's opacity effect, which is set up at 1.
        animation->setTargetObject(Animation::opacity(&widget, 1).object);
        animation->start();
        const auto opacity = [&widget] { return Animation::opacityOf(&widget); };
        clock.advance(250); // half-way forward: ease-in gives a quarter of the way
        // A quarter of the 0.6 drop from 1 to 0.4 gives 1 - 0.15 = 0.85.
        QCOMPARE(opacity(), 0.85);
        clock.advance(250);
        QCOMPARE(opacity(), 0.4);
        clock.advance(250); // half-way back
        QCOMPARE(opacity(), 0.85);
        // Each loop lasts 1000 ms. Here 250 + 250 + 250 + 750 = 1500 ms, which is half-way into
        // the second loop.
        clock.advance(750); // second loop, at its turning point
        QCOMPARE(opacity(), 0.4);
        // 2500 ms is past the 2000 ms of both loops, so the animation has stopped at its end value
        // of 1.
        clock.advance(1000);
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(opacity(), 1.0);
    }

    // A group loop lasts the group's time: a longer member is cut off, a shorter one keeps its end.
    void groupRunsForItsOwnTime()
    {
        VirtualClock clock;
        QGraphicsWidget item;
        QPropertyAnimation *longer = JVCommon::moveX(1.0, 100);
        QPropertyAnimation *shorter = JVCommon::moveY(0.25, 30);
        longer->setTargetObject(&item);
        shorter->setTargetObject(&item);
        std::unique_ptr<QParallelAnimationGroup> group(
            JVCommon::groupAnimation({longer, nullptr, shorter}, 0.5, 2));
        QCOMPARE(group->animationCount(), 2);
        QCOMPARE(group->duration(), 500);
        QCOMPARE(group->totalDuration(), 1000);
        group->start();
        // At 400 ms the 1000 ms move in x is 40 % along, at 40. The 250 ms move in y has already
        // finished at 30.
        clock.advance(400);
        QCOMPARE(item.x(), 40.0);
        QCOMPARE(item.y(), 30.0);
        // At 1100 ms the group has stopped. x is left where the group's loop cut it, 500 ms into
        // its 1000, so at 50.
        clock.advance(700);
        QCOMPARE(group->state(), QAbstractAnimation::Stopped);
        QCOMPARE(item.x(), 50.0);
        QCOMPARE(item.y(), 30.0);
    }

    // A widget follows a path with its position and stays at the path's end.
    void pathMovesWidget()
    {
        VirtualClock clock;
        QWidget parent;
        auto *child = new QWidget(&parent);
        QPainterPath corner({0, 0});
        corner.lineTo(100, 0);
        corner.lineTo(100, 100);
        // One InQuad loop of 1000 ms. At 500 ms, 0.5² = 0.25 of the 200-long path is 50 along the
        // first side.
        std::unique_ptr<QPropertyAnimation> animation(JVCommon::keyframeAniamtion(corner, 1, 1));
        animation->setTargetObject(child);
        animation->start();
        clock.advance(500); // ease-in: a quarter of the length
        QCOMPARE(child->pos(), QPoint(50, 0));
        // 1100 ms is past the 1000 ms loop, so the child is left at the path's end.
        clock.advance(600);
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(child->pos(), QPoint(100, 100));
    }
};

QTEST_MAIN(TestAnimationFactories)
#include "tst_animation_factories.moc"
