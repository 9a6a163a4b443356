/*
 * Drives Animation's loops, timed tweens, springs and opacity helpers under a VirtualClock, so
 * frames happen only when a test advances or flushes the clock. Each test starts animations on a
 * plain widget or a progress callback, steps time by chosen amounts, and checks the widget and the
 * completion flag: true when the animation ran to its end, false when it was stopped or taken
 * over. A stop is expected to jump straight to the end value. A newer animation of the same
 * property starts from where the old one stood, and a destroyed context ends an animation without
 * calling back.
 */
#include "Foundation/Scheduler.h"
#include "UI/Animation.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

class TestAnimation : public QObject
{
    Q_OBJECT
private slots:
    // A loop repeats its period until stopped; stop() keeps the last step; a destroyed context ends it.
    void loopRepeatsUntilStopped()
    {
        VirtualClock clock;
        QList<qreal> steps;
        // At 250 ms into a 1000 ms period the step should be 0.25. At 1250 ms the loop has wrapped
        // once and again reports 0.25, within 0.02.
        QPointer<Animation> loop = Animation::loop(1000, [&steps](qreal progress) { steps << progress; });
        clock.advance(250);
        QVERIFY(!steps.isEmpty());
        QVERIFY(qAbs(steps.last() - 0.25) < 0.02);
        clock.advance(1000); // a whole period later: the same point of the next turn
        QVERIFY(qAbs(steps.last() - 0.25) < 0.02);
        const qsizetype count = steps.size();
        // Stopping a loop sends no final step, unlike animate(), whose stop() jumps to the end.
        loop->stop();
        QCOMPARE(steps.size(), count); // no step to the end
        clock.advance(500);
        QCOMPARE(steps.size(), count);
        // The loop is deleted by deferred deletion, so posted deletes must be delivered before the
        // QPointer can turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(loop.isNull()); // deleted itself

        auto context = std::make_unique<QObject>();
        int runs = 0;
        // With a 100 ms period, 150 ms gives at least one step. Destroying the context must stop
        // further steps and delete the loop.
        QPointer<Animation> owned = Animation::loop(
            100, [&runs](qreal) { ++runs; }, context.get());
        clock.advance(150);
        QVERIFY(runs > 0);
        context.reset();
        const int before = runs;
        clock.advance(500);
        QCOMPARE(runs, before);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(owned.isNull());
    }

    void completesWhenFinished()
    {
        VirtualClock clock;
        QWidget widget;
        widget.setGeometry(0, 0, 100, 100);
        QList<bool> results;
        // At 150 of 300 ms the ease-in-out move from x 0 to x 200 lies strictly between them. By
        // 350 ms it has ended exactly on the target and reported true once.
        Animation::animate(300, 0, Animation::EaseInOut,
                           {Animation::geometry(&widget, QRect(200, 0, 100, 100))},
                           [&](bool finished) { results << finished; });
        clock.advance(150);
        QVERIFY(widget.x() > 0 && widget.x() < 200);
        QVERIFY(results.isEmpty());
        clock.advance(200);
        QCOMPARE(results, QList<bool>{true});
        QCOMPARE(widget.geometry(), QRect(200, 0, 100, 100));
    }

    void cutShortByStopJumpsToEnd()
    {
        VirtualClock clock;
        QWidget widget;
        widget.setGeometry(0, 0, 100, 100);
        QList<bool> results;
        // Stopped at 100 of 300 ms, the linear move must land on (300, 0) at once and report
        // false. The extra second shows the completion is not repeated.
        Animation *animation =
            Animation::animate(300, 0, Animation::Linear, {Animation::pos(&widget, QPoint(300, 0))},
                               [&](bool finished) { results << finished; });
        clock.advance(100);
        animation->stop();
        QCOMPARE(results, QList<bool>{false});
        QCOMPARE(widget.pos(), QPoint(300, 0));
        clock.advance(1000);
        QCOMPARE(results, QList<bool>{false}); // once only
    }

    void newerAnimationTakesOver()
    {
        VirtualClock clock;
        QWidget widget;
        widget.move(0, 0);
        QStringList log;
        // At 200 of 400 ms the move to x 400 stands near 200, and the 100 to 300 window allows for
        // frame timing. Starting the second animation reports false for the first at once, and the
        // second moves on from that x rather than from 0. By 500 ms it has finished at 0.
        Animation::animate(400, 0, Animation::Linear, {Animation::pos(&widget, QPoint(400, 0))},
                           [&](bool finished) { log << QString("first %1").arg(finished); });
        clock.advance(200);
        const int reached = widget.x();
        QVERIFY(reached > 100 && reached < 300);
        Animation::animate(400, 0, Animation::Linear, {Animation::pos(&widget, QPoint(0, 0))},
                           [&](bool finished) { log << QString("second %1").arg(finished); });
        QCOMPARE(log, QStringList{"first 0"});
        QCOMPARE(widget.x(), reached); // continues from where it stood
        clock.advance(200);
        QVERIFY(widget.x() < reached);
        clock.advance(300);
        QCOMPARE(log, (QStringList{"first 0", "second 1"}));
        QCOMPARE(widget.x(), 0);
    }

    void stopAllAndDelays()
    {
        VirtualClock clock;
        QWidget widget;
        QList<bool> results;
        qreal last = -1;
        // The callback animation waits 500 ms and then runs for 200 ms. The fade waits 100 ms and
        // then lasts 300 ms.
        Animation::animate(
            200, 500, Animation::Linear, [&](qreal progress) { last = progress; },
            [&](bool finished) { results << finished; });
        Animation::animate(300, 100, Animation::Linear, {Animation::opacity(&widget, 0.0)},
                           [&](bool finished) { results << finished; });
        clock.advance(99);
        QCOMPARE(Animation::opacityOf(&widget), 1.0); // the delay has not passed
        // At 250 ms the fade is (250 - 100) / 300 = 0.5 through, so the opacity lies between 0.4
        // and 0.6.
        clock.advance(151);
        QVERIFY(Animation::opacityOf(&widget) < 0.6 && Animation::opacityOf(&widget) > 0.4);
        // stopAll ends only the widget's fade: it reports false and jumps to 0. The callback
        // animation, tied to no widget, keeps waiting out its delay.
        Animation::stopAll(&widget);
        QCOMPARE(results, QList<bool>{false});
        QCOMPARE(Animation::opacityOf(&widget), 0.0);
        QCOMPARE(last, -1.0);
        clock.advance(249); // the step animation runs from 500 to 700
        QVERIFY(last < 0);
        // At 600 ms the callback animation is halfway through. At 800 ms it has reported exactly 1
        // and completed with true.
        clock.advance(101);
        QVERIFY(last > 0 && last < 1);
        QVERIFY(results.size() == 1);
        clock.advance(200);
        QCOMPARE(results, (QList<bool>{false, true}));
        QCOMPARE(last, 1.0);
    }

    void fadeBackToOpaqueDropsEffect()
    {
        VirtualClock clock;
        QWidget widget;
        // A partial opacity installs a QGraphicsOpacityEffect. A fade that ends at 1.0 removes it
        // again.
        Animation::setOpacity(&widget, 0.5);
        QVERIFY(qobject_cast<QGraphicsOpacityEffect *>(widget.graphicsEffect()));
        Animation::animate(100, 0, Animation::Linear, {Animation::opacity(&widget, 1.0)});
        clock.advance(200);
        QCOMPARE(widget.graphicsEffect(), nullptr);
        QCOMPARE(Animation::opacityOf(&widget), 1.0);
    }

    void contextGoneSilencesCompletion()
    {
        VirtualClock clock;
        QWidget widget;
        bool ran = false;
        auto *owner = new QObject;
        // The completion is bound to owner, so deleting owner mid-animation must keep the callback
        // from running, even after the 300 ms have passed.
        Animation::animate(
            300, 0, Animation::Linear, {Animation::pos(&widget, QPoint(100, 0))}, [&](bool) { ran = true; },
            owner);
        clock.advance(100);
        delete owner;
        clock.advance(500);
        QVERIFY(!ran);
    }

    void zeroDurationCompletesLater()
    {
        VirtualClock clock;
        QWidget widget;
        QList<bool> results;
        // A zero-length animation applies its end value inside animate(), but the completion comes
        // only when the clock is flushed.
        Animation::animate(0, 0, Animation::Linear, {Animation::pos(&widget, QPoint(10, 0))},
                           [&](bool finished) { results << finished; });
        QCOMPARE(widget.pos(), QPoint(10, 0));
        QVERIFY(results.isEmpty()); // never inside animate()
        clock.flush();
        QCOMPARE(results, QList<bool>{true});
    }

    // A spring passes its end value, swings back and rests there at the end; a looser spring swings
    // further; progress is 0 at the start and exactly 1 at the end whatever the parameters.
    void springOvershootsAndSettles_data()
    {
        QTest::addColumn<qreal>("damping");
        QTest::addColumn<int>("minimumOvershoot");
        QTest::addColumn<int>("maximumOvershoot");
        // In the loose row the widest frame must exceed the 110 px end width by 40 to 70 px, that
        // is 40% to 70% of the 100 px change from width 10. The firm row allows 1 to 10 px.
        QTest::newRow("loose") << 0.2 << 40 << 70;
        QTest::newRow("firm") << 0.7 << 1 << 10;
    }

    void springOvershootsAndSettles()
    {
        QFETCH(qreal, damping);
        QFETCH(int, minimumOvershoot);
        QFETCH(int, maximumOvershoot);
        VirtualClock clock;
        QWidget widget;
        widget.setGeometry(0, 0, 10, 10);
        QList<bool> results;
        int widest = 0;
        Animation::spring(1000, 0, damping, 0, {Animation::geometry(&widget, QRect(0, 0, 110, 10))},
                          [&](bool finished) { results << finished; });
        // The widget is sampled every 10 ms over the 1000 ms to catch the widest frame. The 50 ms
        // afterwards lets the completion run.
        for (int ms = 0; ms < 1000; ms += 10) {
            clock.advance(10);
            widest = std::max(widest, widget.width());
        }
        const int overshoot = widest - 110;
        QVERIFY2(overshoot >= minimumOvershoot && overshoot <= maximumOvershoot,
                 qPrintable(QString::number(overshoot)));
        clock.advance(50);
        QCOMPARE(results, QList<bool>{true});
        QCOMPARE(widget.geometry(), QRect(0, 0, 110, 10));
        // springProgress takes a fraction of the duration. A fraction of 0 must give exactly 0, 1
        // exactly 1, and 0.99 must already lie within 0.02 of 1, whatever the damping.
        QCOMPARE(Animation::springProgress(0, 1000, damping, 0), 0.0);
        QCOMPARE(Animation::springProgress(1, 1000, damping, 0), 1.0);
        QVERIFY(qAbs(Animation::springProgress(0.99, 1000, damping, 0) - 1) < 0.02);
    }

    // A spring cut short (by stop() or a newer animation of the same property) leaves the widget at
    // the end of the animation that remains, never at a frame in between.
    void interruptedSpringEndsSound()
    {
        VirtualClock clock;
        QWidget widget;
        const QRect rest(50, 50, 20, 20);
        // scaledFrame(rest, 0) shrinks the rect to zero size about its centre, so the spring grows
        // the widget from its middle.
        widget.setGeometry(Animation::scaledFrame(rest, 0));
        QCOMPARE(widget.geometry().size(), QSize(0, 0));
        QCOMPARE(widget.geometry().center(), rest.center());
        QList<bool> results;
        Animation::spring(1000, 0, 0.2, 0, {Animation::geometry(&widget, rest)},
                          [&](bool finished) { results << finished; });
        clock.advance(100);
        // At 100 ms the loose spring may be mid-swing, yet stopping must leave exactly rest, not
        // the frame it had reached.
        Animation::stopAll(&widget);
        QCOMPARE(results, QList<bool>{false});
        QCOMPARE(widget.geometry(), rest);

        // A shrink takes over from a running spring and ends at its own end.
        Animation::spring(1000, 0, 0.2, 0, {Animation::geometry(&widget, rest)},
                          [&](bool finished) { results << finished; });
        clock.advance(200);
        // The shrink takes over from the spring, which reports false at once. After its 500 ms the
        // shrink ends exactly on the zero-size frame with true.
        Animation::animate(500, 0, Animation::EaseInOut,
                           {Animation::geometry(&widget, Animation::scaledFrame(rest, 0))},
                           [&](bool finished) { results << finished; });
        QCOMPARE(results, (QList<bool>{false, false}));
        clock.advance(600);
        QCOMPARE(results, (QList<bool>{false, false, true}));
        QCOMPARE(widget.geometry(), Animation::scaledFrame(rest, 0));
        // rest is 20 by 20 with its centre at (60, 60). At scale 0.5 it becomes 10 by 10 with its
        // corner at (55, 55).
        QCOMPARE(Animation::scaledFrame(rest, 0.5), QRect(55, 55, 10, 10));
    }
};

QTEST_MAIN(TestAnimation)
#include "tst_ui_animation.moc"
