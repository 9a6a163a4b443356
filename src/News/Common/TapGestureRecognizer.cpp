#include "TapGestureRecognizer.h"

#include <QMouseEvent>
#include <QWidget>

#include <cmath>

TapGestureRecognizer::TapGestureRecognizer(QWidget *view, Action action)
    : QObject(view), m_view(view), m_action(std::move(action))
{
    view->installEventFilter(this);
}

bool TapGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_moved = false;
        m_pressPosition = static_cast<QMouseEvent *>(event)->globalPosition();
        return true;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click (after its press, or in its place) is no tap: a double
        // click is one tap. Its release is still taken, as a press's is.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_moved = true;
        return true;
    case QEvent::MouseMove: {
        if (!m_pressed)
            return false;
        // Past the slop the press is a drag, and a drag is never a tap, wherever it ends.
        const QPointF d = static_cast<QMouseEvent *>(event)->globalPosition() - m_pressPosition;
        if (std::hypot(d.x(), d.y()) > kSlop)
            m_moved = true;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        const QPointF d = mouse->globalPosition() - m_pressPosition;
        const bool tap = !m_moved && std::hypot(d.x(), d.y()) <= kSlop &&
                         m_view->rect().contains(mouse->position().toPoint());
        if (tap && m_action)
            m_action(this);
        return true;
    }
    default:
        return false;
    }
}
