#pragma once

#include "UI/Animation.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <functional>

// The progress value of a progress view (0 to 1): set at once, or moved there over a duration on
// Animation (so on the Scheduler's clock). A new value takes over from where the running move is.
class ProgressAnimator
{
public:
    qreal value() const { return m_value; }
    // Where the value is heading (the end of a running move).
    qreal target() const { return m_target; }

    // changed runs after each step; context ends the move when it is destroyed.
    void set(qreal progress, bool animated, int durationMs, Animation::Curve curve, QObject *context,
             const std::function<void()> &changed)
    {
        // Not a number, or infinite: nothing is known of the progress yet.
        const qreal value = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
        m_target = value;
        if (m_animation) {
            const qreal now = m_value;
            m_animation->stop();
            m_value = now;
        }
        if (!animated) {
            m_value = value;
            changed();
            return;
        }
        const qreal from = m_value;
        m_animation = Animation::animate(
            durationMs, 0, curve,
            [this, from, value, changed](qreal t) {
                m_value = from + (value - from) * t;
                changed();
            },
            {}, context);
    }

private:
    qreal m_value = 0;
    qreal m_target = 0;
    QPointer<Animation> m_animation;
};
