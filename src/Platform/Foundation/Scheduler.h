#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QTimer;
class VirtualAnimationDriver;

// Every delay, repeating timer and "next pass of the main loop" of the client goes through here, so
// that tests can replace real time by a virtual clock (see VirtualClock) and run delays in order.
//
// A task bound to a context object is dropped when that object is destroyed before it runs, so a
// delayed step never reaches a screen or view that is gone.
class Scheduler : public QObject
{
    Q_OBJECT
public:
    using Task = std::function<void()>;
    using TimerId = quint64;

    static Scheduler &instance();

    // Runs task once after ms milliseconds on the main thread. Returns an id for cancel().
    static TimerId after(qint64 ms, Task task, QObject *context = nullptr);
    // Runs task on the next pass of the main loop (a delay of 0).
    static TimerId async(Task task, QObject *context = nullptr) { return after(0, std::move(task), context); }
    // Runs task every ms milliseconds until cancelled (or its context is destroyed).
    static TimerId every(qint64 ms, Task task, QObject *context = nullptr);
    static void cancel(TimerId id);
    static bool isPending(TimerId id);

    // Monotonic milliseconds; virtual in tests.
    static qint64 elapsed();
    // Wall-clock "now"; advances with the virtual clock in tests.
    static QDateTime now();

    static bool isVirtual();

private:
    friend class VirtualClock;
    struct Entry
    {
        Task task;
        QPointer<QObject> context;
        bool hasContext = false;
        qint64 interval = 0; // 0 = single shot
        qint64 due = 0;      // virtual time only
        quint64 seq = 0;     // ordering of equal due times
        QTimer *timer = nullptr;
    };

    Scheduler();
    ~Scheduler() override;
    TimerId schedule(qint64 ms, Task task, QObject *context, bool repeat);
    void fire(TimerId id);

    std::map<TimerId, Entry> m_entries;
    TimerId m_nextId = 1;
    quint64 m_nextSeq = 1;

    // virtual clock state
    bool m_virtual = false;
    qint64 m_virtualNow = 0;
    QDateTime m_virtualWallBase;
};

// Installs virtual time for the scope of a test: delays, timers and Qt animations then only move
// when advance() is called. Real timers pending at install time are not carried over.
class VirtualClock
{
public:
    VirtualClock();
    ~VirtualClock();
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;

    // Moves time forward by ms, running every due task in order (and tasks they schedule that fall
    // inside the window) and stepping animations in frames of at most 16 ms.
    void advance(qint64 ms);
    // Runs what is due now (tasks scheduled with a delay of 0) without moving time.
    void flush() { advance(0); }
    qint64 now() const;

private:
    std::unique_ptr<VirtualAnimationDriver> m_driver;
};
