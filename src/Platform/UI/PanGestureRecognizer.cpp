#include "PanGestureRecognizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

PanGestureRecognizer::PanGestureRecognizer(Action action, QObject *parent)
    : QObject(parent), m_action(std::move(action))
{}

PanGestureRecognizer::~PanGestureRecognizer()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void PanGestureRecognizer::setView(QWidget *view)
{
    if (view == m_view)
        return;
    cancel();
    reset();
    m_view = view;
    if (!qApp)
        return;
    qApp->removeEventFilter(this);
    if (view)
        qApp->installEventFilter(this); // the latest filter hears the events first
}

void PanGestureRecognizer::cancel()
{
    if (!isActive())
        return;
    if (setState(State::Cancelled))
        reset();
}

void PanGestureRecognizer::reset()
{
    m_tracking = false;
    m_declined = false;
    m_target = nullptr;
    m_state = State::Possible;
    m_velocity = {};
}

bool PanGestureRecognizer::setState(State state)
{
    m_state = state;
    if (!m_action)
        return true;
    QPointer<PanGestureRecognizer> self = this;
    m_action(this);
    return !self.isNull();
}

bool PanGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sending || !m_view || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return press(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool PanGestureRecognizer::press(QWidget *target, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (m_tracking && event->globalPosition() == m_press)
        return isActive(); // the same press reaching a parent
    if (isActive()) {
        cancel();
        return false;
    }
    reset();
    if (!m_view->isVisible() || (target != m_view && !m_view->isAncestorOf(target)))
        return false;
    m_tracking = true;
    m_target = target;
    m_press = m_last = event->globalPosition();
    m_lastTime = qint64(event->timestamp());
    return false;
}

void PanGestureRecognizer::sample(const QPointF &global, qint64 time)
{
    if (time > m_lastTime)
        m_velocity = (global - m_last) * 1000.0 / qreal(time - m_lastTime);
    m_last = global;
    m_lastTime = time;
}

bool PanGestureRecognizer::move(QMouseEvent *event)
{
    if (!m_tracking)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a grab taken away): the pan is over.
        const bool active = isActive();
        if (!active)
            reset();
        else if (setState(State::Cancelled))
            reset();
        return active;
    }
    if (m_declined)
        return false;
    sample(event->globalPosition(), qint64(event->timestamp()));
    if (isActive()) {
        setState(State::Changed);
        return true;
    }
    const QPointF d = translation();
    if (std::hypot(d.x(), d.y()) < kBeginDistance)
        return false;
    if (m_shouldBegin && !m_shouldBegin(this)) {
        m_declined = true;
        return false;
    }
    // Take the touch over: the pressed view lets go far outside itself.
    if (QWidget *target = m_target) {
        const QPointF far(-1e6, -1e6);
        QMouseEvent letGo(QEvent::MouseButtonRelease, far, target->mapToGlobal(far), Qt::LeftButton,
                          Qt::NoButton, event->modifiers());
        letGo.setTimestamp(event->timestamp());
        m_sending = true;
        QCoreApplication::sendEvent(target, &letGo);
        m_sending = false;
    }
    setState(State::Began);
    return true;
}

bool PanGestureRecognizer::release(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return false;
    const bool active = isActive();
    if (active) {
        sample(event->globalPosition(), qint64(event->timestamp()));
        if (!setState(State::Ended))
            return true;
    }
    reset();
    return active;
}
