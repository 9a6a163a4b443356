/*
 * Paints a flat bar: the whole rect in the track color, then the left share of the width in the
 * progress color. setProgress hands the value to a ProgressAnimator, which repaints on every step.
 */
#include "ProgressView.h"

#include "UI/Animation.h"

#include <QPainter>

ProgressView::ProgressView(QWidget *parent) : QWidget(parent)
{
    // Clicks pass through to the widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(100, kHeight);
}

void ProgressView::setProgress(qreal progress, bool animated)
{
    m_animator.set(progress, animated, kAnimationMs, Animation::EaseInOut, this, [this] { update(); });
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
    // Example: at progress 0.25 on a 200 px wide bar, the first 50 px are filled.
    painter.fillRect(QRectF(0, 0, width() * m_animator.value(), height()), m_progressColor);
}
