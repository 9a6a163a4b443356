#include "Scheduler.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

// Qt's animation timer adds the driver's elapsed() to the time at which it started the driver, and it
// starts the driver itself when animations begin. So the driver counts from its own start and only
// advances while running (advancing restarts a stopped driver behind the timer's back): an animation
// started after an idle stretch of virtual time must not see that stretch as time already run.
class VirtualAnimationDriver : public QAnimationDriver
{
public:
    // Counts from the driver's own start, as Qt's default driver does.
    qint64 elapsed() const override { return m_time - m_startTime; }
    // Advancing a stopped driver would start it (and keep it running), so only a running driver,
    // one with animations to step, is advanced.
    void setTime(qint64 t)
    {
        m_time = t;
        if (isRunning())
            advance();
    }

protected:
    void start() override
    {
        m_startTime = m_time;
        QAnimationDriver::start();
    }

private:
    qint64 m_time = 0;
    qint64 m_startTime = 0;
};

namespace {
QElapsedTimer &monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler &Scheduler::instance()
{
    static Scheduler *scheduler = new Scheduler; // lives for the whole process
    return *scheduler;
}

Scheduler::TimerId Scheduler::after(qint64 ms, Task task, QObject *context)
{
    return instance().schedule(ms, std::move(task), context, false);
}

Scheduler::TimerId Scheduler::every(qint64 ms, Task task, QObject *context)
{
    return instance().schedule(std::max<qint64>(ms, 1), std::move(task), context, true);
}

Scheduler::TimerId Scheduler::schedule(qint64 ms, Task task, QObject *context, bool repeat)
{
    ms = std::max<qint64>(ms, 0);
    const TimerId id = m_nextId++;
    Entry entry;
    entry.task = std::move(task);
    entry.context = context;
    entry.hasContext = context != nullptr;
    entry.interval = repeat ? ms : 0;
    entry.seq = m_nextSeq++;
    if (m_virtual) {
        entry.due = m_virtualNow + ms;
    } else {
        auto *timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(!repeat);
        timer->setInterval(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
        connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
        entry.timer = timer;
        timer->start();
    }
    m_entries.emplace(id, std::move(entry));
    return id;
}

void Scheduler::fire(TimerId id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    Entry &entry = it->second;
    if (entry.hasContext && entry.context.isNull()) {
        if (entry.timer)
            entry.timer->deleteLater();
        m_entries.erase(it);
        return;
    }
    Task task = entry.task; // the task may cancel itself or schedule more
    if (entry.interval == 0) {
        if (entry.timer)
            entry.timer->deleteLater();
        m_entries.erase(it);
    } else if (m_virtual) {
        entry.due += entry.interval;
        entry.seq = m_nextSeq++;
    }
    task();
}

void Scheduler::cancel(TimerId id)
{
    auto &self = instance();
    auto it = self.m_entries.find(id);
    if (it == self.m_entries.end())
        return;
    if (it->second.timer) {
        it->second.timer->stop();
        it->second.timer->deleteLater();
    }
    self.m_entries.erase(it);
}

bool Scheduler::isPending(TimerId id)
{
    return instance().m_entries.count(id) > 0;
}

qint64 Scheduler::elapsed()
{
    auto &self = instance();
    return self.m_virtual ? self.m_virtualNow : monotonic().elapsed();
}

QDateTime Scheduler::now()
{
    auto &self = instance();
    if (self.m_virtual)
        return self.m_virtualWallBase.addMSecs(self.m_virtualNow);
    return QDateTime::currentDateTime();
}

bool Scheduler::isVirtual()
{
    return instance().m_virtual;
}

VirtualClock::VirtualClock() : m_driver(std::make_unique<VirtualAnimationDriver>())
{
    auto &s = Scheduler::instance();
    for (auto &[id, entry] : s.m_entries) {
        if (entry.timer) {
            entry.timer->stop();
            entry.timer->deleteLater();
        }
    }
    s.m_entries.clear();
    s.m_virtual = true;
    s.m_virtualNow = 0;
    s.m_virtualWallBase = QDateTime::currentDateTime();
    m_driver->install();
}

VirtualClock::~VirtualClock()
{
    auto &s = Scheduler::instance();
    s.m_entries.clear();
    s.m_virtual = false;
    m_driver->uninstall();
}

qint64 VirtualClock::now() const
{
    return Scheduler::instance().m_virtualNow;
}

void VirtualClock::advance(qint64 ms)
{
    auto &s = Scheduler::instance();
    const qint64 target = s.m_virtualNow + std::max<qint64>(ms, 0);
    // Posted events (queued handlers, deferred deletes) run before and between steps, as they would
    // on a real main loop. Animations started since the last step register through two queued calls;
    // both run before the first step, so that no frame is lost.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (;;) {
        // The earliest due task inside the window.
        Scheduler::TimerId nextId = 0;
        qint64 nextDue = 0;
        quint64 nextSeq = 0;
        for (const auto &[id, entry] : s.m_entries) {
            if (entry.due > target)
                continue;
            if (nextId == 0 || entry.due < nextDue || (entry.due == nextDue && entry.seq < nextSeq)) {
                nextId = id;
                nextDue = entry.due;
                nextSeq = entry.seq;
            }
        }
        // Step animations in frames up to the next task (or the target).
        const qint64 stepTo = nextId ? nextDue : target;
        while (s.m_virtualNow < stepTo) {
            // Frames only matter while an animation runs; otherwise jump straight ahead.
            s.m_virtualNow = m_driver->isRunning() ? std::min(stepTo, s.m_virtualNow + 16) : stepTo;
            m_driver->setTime(s.m_virtualNow);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        if (!nextId)
            break;
        s.fire(nextId);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    m_driver->setTime(s.m_virtualNow);
    QCoreApplication::processEvents();
}
