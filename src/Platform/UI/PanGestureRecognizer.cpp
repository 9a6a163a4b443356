/*
 * Holds a recogniser's per-gesture state (start point, last point, timestamp, velocity and State),
 * which the gesture arena feeds through track() and sample() and queries through
 * matchesDirection() and wantsToBegin(). Every state change goes through setState(), which calls
 * the action and reports whether the recogniser outlived it.
 */
#include "PanGestureRecognizer.h"

#include "GestureArena.h"

#include <QWidget>

#include <cmath>

PanGestureRecognizer::PanGestureRecognizer(Action action, QObject *parent)
    : QObject(parent), m_action(std::move(action))
{}

PanGestureRecognizer::~PanGestureRecognizer()
{
    if (GestureArena *arena = GestureArena::existing())
        arena->remove(this);
}

QWidget *PanGestureRecognizer::view() const
{
    return qobject_cast<QWidget *>(m_view.data());
}

void PanGestureRecognizer::setView(QWidget *view)
{
    if (view == m_view.data())
        return;
    // A pan on the old view is cancelled before the switch, so its action hears Cancelled.
    cancel();
    reset();
    m_view = view;
    GestureArena *arena = GestureArena::instance();
    if (!arena)
        return;
    if (view)
        arena->add(this);
    else
        arena->remove(this);
}

void PanGestureRecognizer::cancel()
{
    if (!isActive())
        return;
    // reset() is skipped when the action deleted the recogniser.
    if (setState(State::Cancelled))
        reset();
}

void PanGestureRecognizer::reset()
{
    m_state = State::Possible;
    m_velocity = {};
}

bool PanGestureRecognizer::setState(State state)
{
    m_state = state;
    if (!m_action)
        return true;
    // The guard becomes null if the action deletes this recogniser, which lets callers stop before
    // touching it.
    QPointer<PanGestureRecognizer> self = this;
    m_action(this);
    return !self.isNull();
}

void PanGestureRecognizer::track(const QPointF &start, qint64 time)
{
    reset();
    m_start = m_last = start;
    m_lastTime = time;
}

void PanGestureRecognizer::sample(const QPointF &global, qint64 time)
{
    // A sample with no time step keeps the previous velocity rather than dividing by zero; a
    // 10-point move over 20 ms gives 500 points per second.
    if (time > m_lastTime)
        m_velocity = (global - m_last) * 1000.0 / qreal(time - m_lastTime);
    m_last = global;
    m_lastTime = time;
}

bool PanGestureRecognizer::matchesDirection(const QPointF &movement) const
{
    switch (m_direction) {
    case Direction::Horizontal:
        // Ties match neither: a move at exactly 45 degrees matches neither Horizontal nor
        // Vertical.
        return std::abs(movement.x()) > std::abs(movement.y());
    case Direction::Vertical:
        return std::abs(movement.y()) > std::abs(movement.x());
    case Direction::Any:
        break;
    }
    return true;
}

bool PanGestureRecognizer::wantsToBegin()
{
    return !m_shouldBegin || m_shouldBegin(this);
}
