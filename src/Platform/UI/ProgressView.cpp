#include "ProgressView.h"

#include "UI/Animation.h"

#include <QPainter>

#include <algorithm>

ProgressView::ProgressView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(100, kHeight);
}

void ProgressView::setProgress(qreal progress, bool animated)
{
    const qreal value = std::clamp(progress, 0.0, 1.0);
    m_target = value;
    if (m_animation) {
        // A new value takes over from where the bar is now.
        const qreal now = m_progress;
        m_animation->stop();
        m_progress = now;
    }
    if (!animated) {
        m_progress = value;
        update();
        return;
    }
    const qreal from = m_progress;
    m_animation = Animation::animate(
        kAnimationMs, 0, Animation::EaseInOut,
        [this, from, value](qreal t) {
            m_progress = from + (value - from) * t;
            update();
        },
        {}, this);
}

void ProgressView::setProgressTintColor(const QColor &color)
{
    m_progressColor = color;
    update();
}

void ProgressView::setTrackTintColor(const QColor &color)
{
    m_trackColor = color;
    update();
}

void ProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_trackColor);
    painter.fillRect(QRectF(0, 0, width() * m_progress, height()), m_progressColor);
}
