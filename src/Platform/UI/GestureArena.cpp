/*
 * Routes application mouse and wheel events to the pan recognisers that were added. The filter
 * drops repeated deliveries and hands the rest to press, move, release or wheel. A press gathers
 * candidates and starts tracking. Moves sample every candidate until the pointer has gone
 * kBeginDistance, and then decide() picks at most one winner. The pressed widget is then sent a
 * release, and the winner gets Began, Changed and Ended. A wheel swipe follows the same path with
 * summed deltas, and ends on ScrollEnd or after an idle timeout. reset() clears the shared
 * tracking state between gestures.
 */
#include "GestureArena.h"

#include "Foundation/Scheduler.h"
#include "PanGestureRecognizer.h"
#include "ScrollView.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Dynamic property name written by setHandlesOwnDrags() and read by handlesOwnDrags().
const char kHandlesOwnDrags[] = "_handlesOwnDrags";

// Counts the steps from widget up to its window, with the window itself at 0. A view inside a
// frame that is inside a window has depth 2, the frame 1. Used only to sort candidates deepest
// first.
int depthOf(const QWidget *widget)
{
    int depth = 0;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        ++depth;
    return depth;
}

QWidget *viewOf(const PanGestureRecognizer *recognizer)
{
    return recognizer ? recognizer->view() : nullptr;
}

// False when either pointer is null, so candidatesFor() excludes nothing when there is no
// own-drags content.
bool contains(const QWidget *view, const QWidget *widget)
{
    return view && widget && (view == widget || view->isAncestorOf(widget));
}
} // namespace

GestureArena::GestureArena(QObject *parent) : QObject(parent) {}

namespace {
// A QPointer, so existing() gives nullptr once the arena, a child of qApp, has been destroyed.
QPointer<GestureArena> &theArena()
{
    static QPointer<GestureArena> arena;
    return arena;
}
} // namespace

GestureArena *GestureArena::existing()
{
    return theArena();
}

GestureArena *GestureArena::instance()
{
    QPointer<GestureArena> &arena = theArena();
    if (!arena && qApp) {
        // The scroll views' drag router first: the filter installed last hears the events first.
        ScrollView::installGestureRouter();
        arena = new GestureArena(qApp);
        qApp->installEventFilter(arena);
    }
    return arena;
}

void GestureArena::add(PanGestureRecognizer *recognizer)
{
    if (!m_recognizers.contains(recognizer))
        m_recognizers << recognizer;
}

// Also drops entries that destroyed recognisers have left null. A winner that is removed stops
// receiving the moves of its drag.
void GestureArena::remove(PanGestureRecognizer *recognizer)
{
    m_recognizers.removeAll(recognizer);
    m_recognizers.removeAll(nullptr);
    m_candidates.removeAll(recognizer);
    if (m_winner == recognizer)
        m_winner = nullptr;
}

bool GestureArena::handlesOwnDrags(const QWidget *widget)
{
    if (!widget)
        return false;
    return widget->property(kHandlesOwnDrags).toBool() || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QAbstractSlider *>(widget);
}

const QWidget *GestureArena::ownDragsContentAt(const QWidget *widget)
{
    // Includes the window itself, then stops, so content in another top-level window is never
    // reached.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (handlesOwnDrags(w))
            return w;
    }
    return nullptr;
}

void GestureArena::setHandlesOwnDrags(QWidget *widget, bool on)
{
    if (widget)
        widget->setProperty(kHandlesOwnDrags, on);
}

bool GestureArena::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease && type != QEvent::Wheel)
        return false;
    // m_sending is set while move() sends its own release to the pressed widget. That release must
    // not reach release() here, which would reset the drag it just started.
    if (m_sending || m_recognizers.isEmpty())
        return false;
    // qobject_cast reads the object's meta-object, which stays right during its destruction.
    QWidget *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    if (type == QEvent::Wheel) {
        auto *wheelEvent = dynamic_cast<QWheelEvent *>(event);
        if (!wheelEvent)
            return false;
        if (!m_deliveries.isFirst(wheelEvent))
            return false; // a copy for a parent: the first delivery was not taken
        return wheel(widget, wheelEvent);
    }
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse)
        return false;
    if (!m_deliveries.isFirst(mouse))
        return false; // a copy for a parent: the first delivery was not taken
    // A double click starts tracking like a fresh press.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return press(widget, mouse);
    case QEvent::MouseMove:
        return move(mouse);
    default:
        return release(mouse);
    }
}

QList<QPointer<PanGestureRecognizer>> GestureArena::candidatesFor(QWidget *target, bool pointerDrag) const
{
    // The deepest widget on the way up that handles drags itself keeps pointer drags from every view
    // above it (the touchpad's swipe is not one of its drags).
    const QWidget *ownDrags = pointerDrag ? ownDragsContentAt(target) : nullptr;
    QList<QPointer<PanGestureRecognizer>> found;
    for (const QPointer<PanGestureRecognizer> &recognizer : m_recognizers) {
        QWidget *view = viewOf(recognizer);
        // Skips a view that holds the own-drags content. Views inside that content remain
        // candidates.
        if (!view || !view->isVisible() || !contains(view, target) || contains(view, ownDrags))
            continue;
        found << recognizer;
    }
    // stable_sort keeps the order in which recognisers were added among views of equal depth.
    std::stable_sort(found.begin(), found.end(),
                     [](const QPointer<PanGestureRecognizer> &a, const QPointer<PanGestureRecognizer> &b) {
                         return depthOf(viewOf(a)) > depthOf(viewOf(b));
                     });
    return found;
}

// The larger axis picks the direction, and a tie counts as vertical. Movement (3, -5) checks
// canScrollVertically() on each enabled, visible scroll view from target up to, but not including,
// view.
bool GestureArena::deeperScrollViewTakes(QWidget *target, const QWidget *view, const QPointF &movement)
{
    const bool horizontal = std::abs(movement.x()) > std::abs(movement.y());
    for (QWidget *w = target; w && w != view && !w->isWindow(); w = w->parentWidget()) {
        auto *scroll = qobject_cast<ScrollView *>(w);
        if (!scroll || !scroll->isScrollEnabled() || !scroll->isVisible())
            continue;
        if (horizontal ? scroll->canScrollHorizontally() : scroll->canScrollVertically())
            return true;
    }
    return false;
}

PanGestureRecognizer *GestureArena::decide(const QPointF &movement)
{
    // Set even when nobody wins, so the rest of this press never holds another contest.
    m_decided = true;
    // Copied: a recogniser's shouldBegin may change the list.
    const QList<QPointer<PanGestureRecognizer>> candidates = m_candidates;
    for (const QPointer<PanGestureRecognizer> &recognizer : candidates) {
        QWidget *view = viewOf(recognizer);
        if (!view || !view->isVisible())
            continue;
        // Every candidate view holds target, so each later candidate lies higher, and this scroll
        // view sits between it and target too.
        if (deeperScrollViewTakes(m_target, view, movement))
            return nullptr; // deeper than this and every later candidate
        if (!recognizer->matchesDirection(movement))
            continue;
        if (recognizer->wantsToBegin())
            return recognizer;
    }
    return nullptr;
}

bool GestureArena::press(QWidget *target, QMouseEvent *event)
{
    // Returns false in every case, so the press still reaches the pressed widget.
    if (event->button() != Qt::LeftButton)
        return false;
    // A winner left over from a drag whose release never arrived is cancelled before the new press
    // is tracked.
    if (m_winner)
        m_winner->cancel();
    if (m_wheeling)
        endWheelSwipe();
    reset();
    m_candidates = candidatesFor(target, true);
    if (m_candidates.isEmpty())
        return false;
    m_tracking = true;
    m_target = target;
    m_pressGlobal = event->globalPosition();
    for (const QPointer<PanGestureRecognizer> &recognizer : std::as_const(m_candidates))
        recognizer->track(m_pressGlobal, qint64(event->timestamp()));
    return false;
}

bool GestureArena::move(QMouseEvent *event)
{
    if (!m_tracking)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a grab taken away): the pan is over.
        const bool active = m_winner && m_winner->isActive();
        if (active)
            m_winner->cancel();
        reset();
        return active;
    }
    const QPointF global = event->globalPosition();
    const qint64 time = qint64(event->timestamp());
    if (m_winner) {
        if (!m_winner->view()) {
            // The view went away under the pointer: its pan is over.
            m_winner->cancel();
            reset();
            return true;
        }
        m_winner->sample(global, time);
        m_winner->setState(PanGestureRecognizer::State::Changed);
        return true;
    }
    // Decided with no winner: the rest of this drag belongs to the widgets.
    if (m_decided)
        return false;
    for (const QPointer<PanGestureRecognizer> &recognizer : std::as_const(m_candidates)) {
        if (recognizer)
            recognizer->sample(global, time);
    }
    const QPointF movement = global - m_pressGlobal;
    // Below the begin distance every candidate keeps sampling and the widgets still get the moves.
    if (std::hypot(movement.x(), movement.y()) < PanGestureRecognizer::kBeginDistance)
        return false;
    PanGestureRecognizer *winner = decide(movement);
    if (!winner)
        return false;
    m_winner = winner;
    // Take the touch over: the pressed widget lets go far outside itself.
    if (QWidget *target = m_target) {
        const QPointF far(-1e6, -1e6);
        // A release far outside the widget, so that it lets go without treating the drag as a
        // click.
        QMouseEvent letGo(QEvent::MouseButtonRelease, far, target->mapToGlobal(far), Qt::LeftButton,
                          Qt::NoButton, event->modifiers());
        letGo.setTimestamp(event->timestamp());
        m_sending = true;
        QCoreApplication::sendEvent(target, &letGo);
        m_sending = false;
    }
    // Checked again because the sent release may destroy the winner, which clears the QPointer.
    if (m_winner)
        m_winner->setState(PanGestureRecognizer::State::Began);
    return true;
}

bool GestureArena::release(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return false;
    // Copied before reset() clears m_winner. Checked again after setState(Ended), whose handlers
    // may destroy the recogniser.
    QPointer<PanGestureRecognizer> winner = m_winner;
    const bool active = winner && winner->isActive();
    reset();
    if (active) {
        winner->sample(event->globalPosition(), qint64(event->timestamp()));
        if (winner->setState(PanGestureRecognizer::State::Ended) && winner)
            winner->reset();
    }
    return active;
}

bool GestureArena::wheel(QWidget *target, QWheelEvent *event)
{
    // Pixel deltas are used as they are; angle deltas are halved, so an angle delta of (240, 0)
    // counts as (120, 0) points.
    const QPointF delta =
        !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 2.0;
    const Qt::ScrollPhase phase = event->phase();
    if (!m_wheeling) {
        // Only a mostly sideways swipe, and only without a button held or a drag followed.
        if (m_tracking || event->buttons() != Qt::NoButton || std::abs(delta.x()) <= std::abs(delta.y()) ||
            phase == Qt::ScrollMomentum || phase == Qt::ScrollEnd)
            return false;
        m_candidates = candidatesFor(target, false);
        // A deeper scroll view that moves sideways has the wheel first.
        m_candidates.removeIf([target](const QPointer<PanGestureRecognizer> &recognizer) {
            return !recognizer || recognizer->direction() == PanGestureRecognizer::Direction::Vertical ||
                   deeperScrollViewTakes(target, recognizer->view(), QPointF(1, 0));
        });
        if (m_candidates.isEmpty())
            return false;
        m_wheeling = true;
        m_target = target;
        m_pressGlobal = event->globalPosition();
        m_wheelTranslation = {};
        for (const QPointer<PanGestureRecognizer> &recognizer : std::as_const(m_candidates))
            recognizer->track(m_pressGlobal, qint64(event->timestamp()));
    } else if (phase == Qt::ScrollMomentum) {
        return true; // the swipe has ended: its coasting moves nothing
    }
    // Each event of the swipe pushes the idle deadline back. The timer is armed again at the end
    // of this method.
    Scheduler::cancel(quint64(m_wheelIdleTask));
    m_wheelIdleTask = 0;
    m_wheelTranslation += delta;
    // The summed deltas from the first event's position give the recognisers a path like a pointer
    // drag.
    const QPointF at = m_pressGlobal + m_wheelTranslation;
    const qint64 time = qint64(event->timestamp());
    if (m_winner) {
        if (!delta.isNull()) {
            m_winner->sample(at, time);
            m_winner->setState(PanGestureRecognizer::State::Changed);
        }
    } else {
        for (const QPointer<PanGestureRecognizer> &recognizer : std::as_const(m_candidates)) {
            if (recognizer)
                recognizer->sample(at, time);
        }
        if (std::hypot(m_wheelTranslation.x(), m_wheelTranslation.y()) >=
            PanGestureRecognizer::kBeginDistance) {
            PanGestureRecognizer *winner = decide(m_wheelTranslation);
            // No winner: the swipe is given up and its later events reach the widgets, where one
            // may start a new swipe.
            if (!winner) {
                m_wheeling = false;
                reset();
                return false;
            }
            m_winner = winner;
            m_candidates.clear();
            winner->setState(PanGestureRecognizer::State::Began);
        }
    }
    if (phase == Qt::ScrollEnd) {
        endWheelSwipe();
        return true;
    }
    // The task's context is this arena. The QPointer also guards against a task that runs after
    // the arena is gone.
    const QPointer<GestureArena> self = this;
    m_wheelIdleTask = int(Scheduler::after(
        kWheelIdleMs,
        [self] {
            if (self && self->m_wheeling)
                self->endWheelSwipe();
        },
        this));
    return true;
}

void GestureArena::endWheelSwipe()
{
    Scheduler::cancel(quint64(m_wheelIdleTask));
    m_wheelIdleTask = 0;
    QPointer<PanGestureRecognizer> winner = m_winner;
    m_wheeling = false;
    reset();
    // winner is checked again because ending the pan may destroy the recogniser.
    if (winner && winner->isActive() && winner->setState(PanGestureRecognizer::State::Ended) && winner)
        winner->reset();
}

// Leaves m_wheeling, the wheel translation and the idle task alone; endWheelSwipe() and wheel()
// handle those.
void GestureArena::reset()
{
    m_tracking = false;
    m_decided = false;
    m_winner = nullptr;
    m_target = nullptr;
    m_candidates.clear();
}
