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

// Watches the application's paint events until the gate opens (a widget's children may paint all of
// it): a paint of a watched widget, or of one inside it, opens the gate once that paint has ended.
class PaintWatcher : public QObject
{
public:
    PaintWatcher() { qApp->installEventFilter(this); }
    void add(QWidget *widget)
    {
        if (!m_widgets.contains(widget))
            m_widgets.append(widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_opening || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const auto *painted = static_cast<QWidget *>(watched);
        for (const QPointer<QWidget> &widget : std::as_const(m_widgets)) {
            if (widget && (widget == painted || widget->isAncestorOf(painted))) {
                m_opening = true;
                Scheduler::async(FirstPaint::open);
                break;
            }
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_widgets;
    bool m_opening = false;
};

struct Gate
{
    bool open = false;
    std::deque<Waiting> waiting;
    Scheduler::TimerId deadline = 0;
    QPointer<PaintWatcher> watcher; // while closed and watching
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
    Gate &g = gate();
    if (!widget || g.open)
        return;
    if (!g.watcher)
        g.watcher = new PaintWatcher;
    g.watcher->add(widget);
}

void FirstPaint::open()
{
    Gate &g = gate();
    if (g.open)
        return;
    g.open = true;
    Scheduler::cancel(g.deadline);
    g.deadline = 0;
    delete g.watcher; // the application's events are no longer watched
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
    delete g.watcher;
    g = Gate();
}
