#include "TapGestureRecognizer.h"

#include <QMouseEvent>
#include <QWidget>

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
    case QEvent::MouseButtonDblClick: // the second press of a double click
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        return true;
    case QEvent::MouseMove:
        return m_pressed;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        if (m_view->rect().contains(mouse->position().toPoint()) && m_action)
            m_action(this);
        return true;
    }
    default:
        return false;
    }
}
