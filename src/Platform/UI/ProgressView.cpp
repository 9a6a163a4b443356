#include "ProgressView.h"

#include "UI/Animation.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ProgressView::ProgressView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

void ProgressView::setProgress(qreal progress, bool animated)
{
    const qreal value = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    m_target = value;
    if (m_animation) {
        // A new value takes over from where the fill is now.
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
        kAnimationMs, 0, Animation::Linear,
        [this, from, value](qreal t) {
            m_progress = from + (value - from) * t;
            update();
        },
        {}, this);
}

void ProgressView::setTrackTintColor(const QColor &color)
{
    m_trackColor = color;
    update();
}

void ProgressView::setProgressTintColor(const QColor &color)
{
    m_progressColor = color;
    update();
}

void ProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    painter.setClipPath(clip);
    painter.fillRect(track, m_trackColor);
    QRectF fill = track;
    fill.setWidth(track.width() * m_progress);
    painter.fillRect(fill, m_progressColor);
}
