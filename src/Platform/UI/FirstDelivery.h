#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QPointF>
#include <QWheelEvent>

#include <optional>

// A pointer event that a child ignores reaches each of its parents as a copy of itself. A filter that
// watches the whole application handles the first delivery only: isFirst() tells it apart from the
// copies by its type, time stamp, global position and, for the wheel, its deltas.
class FirstDelivery
{
public:
    bool isFirst(const QMouseEvent *event)
    {
        return remember({event->type(), event->timestamp(), event->globalPosition(), {}});
    }
    bool isFirst(const QWheelEvent *event)
    {
        return remember({event->type(), event->timestamp(), event->globalPosition(),
                         QPointF(event->angleDelta()) + QPointF(event->pixelDelta()) * 1000});
    }

private:
    struct Key
    {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF global;
        QPointF delta;
        bool operator==(const Key &o) const = default;
    };

    bool remember(const Key &key)
    {
        if (m_last && *m_last == key)
            return false;
        m_last = key;
        return true;
    }

    std::optional<Key> m_last;
};
