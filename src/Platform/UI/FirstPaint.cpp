#include "FirstPaint.h"

#include "Foundation/Scheduler.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <deque>

namespace {

struct Waiting
{
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> work;
};

struct Gate
{
    bool open = false;
    std::deque<Waiting> waiting;
    Scheduler::TimerId deadline = 0;
};

Gate &gate()
{
    static Gate g;
    return g;
}

// Runs the waiting work one piece per pass of the main loop, so that no pass grows long.
void runNext()
{
    Gate &g = gate();
    while (!g.waiting.empty()) {
        Waiting next = std::move(g.waiting.front());
        g.waiting.pop_front();
        if (next.hasContext && !next.context)
            continue;
        if (!g.waiting.empty())
            Scheduler::async(runNext);
        next.work();
        return;
    }
}

// Opens the gate after the watched widget, or any widget inside it, has painted. It watches the
// application's events, as the widget's own children may paint all of it.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget *widget) : QObject(widget), m_widget(widget)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == m_widget || m_widget->isAncestorOf(static_cast<QWidget *>(watched)))) {
            qApp->removeEventFilter(this);
            deleteLater();
            // After this paint has ended.
            Scheduler::async(FirstPaint::open);
        }
        return false;
    }

private:
    QWidget *m_widget; // the parent: the watcher goes with it
};

} // namespace

void FirstPaint::whenPainted(QObject *context, std::function<void()> work)
{
    Gate &g = gate();
    if (g.open) {
        work();
        return;
    }
    g.waiting.push_back({context, context != nullptr, std::move(work)});
    if (!Scheduler::isPending(g.deadline))
        g.deadline = Scheduler::after(kLongestWaitMs, open);
}

void FirstPaint::watch(QWidget *widget)
{
    if (widget && !gate().open)
        new PaintWatcher(widget);
}

void FirstPaint::open()
{
    Gate &g = gate();
    if (g.open)
        return;
    g.open = true;
    Scheduler::cancel(g.deadline);
    g.deadline = 0;
    if (!g.waiting.empty())
        Scheduler::async(runNext);
}

bool FirstPaint::isOpen()
{
    return gate().open;
}

void FirstPaint::resetForTesting()
{
    Gate &g = gate();
    Scheduler::cancel(g.deadline);
    g = Gate();
}
