/*
 * Tests the Scheduler against a VirtualClock, which moves time only when advance is called.
 * Delayed tasks run in time order, with ties in the order they were scheduled. Other tests cover
 * repeating and cancelled tasks, tasks added while an advance is running, tasks dropped with their
 * context, a wall clock that follows virtual time, and Qt property animations paced by the virtual
 * clock.
 */
#include "Foundation/Scheduler.h"

#include <QPropertyAnimation>
#include <QTest>
#include <QWidget>

class TestScheduler : public QObject
{
    Q_OBJECT
private slots:
    void runsDelaysInOrderOnVirtualTime()
    {
        VirtualClock clock;
        QStringList log;
        // The two tasks due at 100 run in the order they were added; the async task runs even on
        // the advance of 99, before any delay is due.
        Scheduler::after(300, [&] { log << "c"; });
        Scheduler::after(100, [&] { log << "a"; });
        Scheduler::after(100, [&] { log << "b"; });
        Scheduler::async([&] { log << "0"; });
        clock.advance(99);
        QCOMPARE(log, QStringList{"0"});
        clock.advance(1);
        QCOMPARE(log, (QStringList{"0", "a", "b"}));
        clock.advance(1000);
        QCOMPARE(log, (QStringList{"0", "a", "b", "c"}));
    }

    void repeatsAndCancels()
    {
        VirtualClock clock;
        int count = 0;
        // Every 300 ms over 950 ms fires at 300, 600 and 900, three times; after the cancel,
        // another second adds none.
        auto id = Scheduler::every(300, [&] { ++count; });
        clock.advance(950);
        QCOMPARE(count, 3);
        Scheduler::cancel(id);
        clock.advance(1000);
        QCOMPARE(count, 3);
    }

    void tasksScheduledInsideTheWindowRun()
    {
        VirtualClock clock;
        QList<qint64> times;
        Scheduler::after(100, [&] {
            times << Scheduler::elapsed();
            // The inner task falls due at 150, inside the 200 ms already being advanced, so it
            // runs in the same advance, and elapsed() reports its due time.
            Scheduler::after(50, [&] { times << Scheduler::elapsed(); });
        });
        clock.advance(200);
        QCOMPARE(times, (QList<qint64>{100, 150}));
    }

    void contextDestroyedDropsTask()
    {
        VirtualClock clock;
        bool ran = false;
        auto *owner = new QObject;
        Scheduler::after(
            10, [&] { ran = true; }, owner);
        delete owner;
        clock.advance(20);
        QVERIFY(!ran);
    }

    void wallClockMovesWithVirtualTime()
    {
        VirtualClock clock;
        const QDateTime start = Scheduler::now();
        clock.advance(90'000);
        QCOMPARE(start.msecsTo(Scheduler::now()), 90'000);
    }

    void longAdvanceRunsEveryTick()
    {
        VirtualClock clock;
        int fired = 0;
        // Two days are 172,800,000 ms; at one firing per 300,000 ms that is 576 firings, each one
        // run rather than merged into one.
        Scheduler::every(300'000, [&] { ++fired; });
        clock.advance(2LL * 24 * 3600 * 1000);
        QCOMPARE(fired, 576);
    }

    void drivesAnimations()
    {
        VirtualClock clock;
        QWidget w;
        w.setGeometry(0, 0, 10, 10);
        QPropertyAnimation anim(&w, "pos");
        anim.setDuration(300);
        anim.setStartValue(QPoint(0, 0));
        anim.setEndValue(QPoint(300, 0));
        bool finished = false;
        connect(&anim, &QPropertyAnimation::finished, [&] { finished = true; });
        anim.start();
        // Halfway through the 300 ms duration, x lies between 100 and 200; after 350 ms in all the
        // animation has finished at 300.
        clock.advance(150);
        QVERIFY(w.x() > 100 && w.x() < 200);
        clock.advance(200);
        QVERIFY(finished);
        QCOMPARE(w.x(), 300);
    }

    void animationsStartedLaterRunTheirWholeDuration()
    {
        VirtualClock clock;
        QWidget w;
        QList<int> halfway;
        auto run = [&] {
            auto *anim = new QPropertyAnimation(&w, "pos");
            anim->setDuration(300);
            anim->setStartValue(QPoint(0, 0));
            anim->setEndValue(QPoint(300, 0));
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        };
        run(); // at time 0
        clock.advance(150);
        halfway << w.x();
        // Idle time must not count toward a later animation: each run reaches x = 150 after 150 ms
        // of its own, whether started straight after idling or by a task due at 1000 and checked
        // at 1150.
        clock.advance(5000); // idle
        run();
        clock.advance(150);
        halfway << w.x();
        Scheduler::after(1000, run); // from a delayed task
        clock.advance(1150);
        halfway << w.x();
        QCOMPARE(halfway, (QList<int>{150, 150, 150}));
    }
};

QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
