/*
 * Draws a ring track with an arc for the progress on top of it. A ProgressAnimator moves the value
 * linearly and repaints on each step, and setProgressOfBytes turns byte counts into that 0..1
 * value.
 */
#include "RingProgressView.h"

#include "UI/Animation.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

RingProgressView::RingProgressView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(40, 40);
}

void RingProgressView::setProgress(qreal progress, bool animated)
{
    m_animator.set(progress, animated, kAnimationMs, Animation::Linear, this, [this] { update(); });
}

void RingProgressView::setProgressOfBytes(qint64 received, qint64 expected, bool animated)
{
    // An unknown or zero total leaves the last progress as it is.
    if (expected < 1)
        return;
    // A negative received count counts as 0, and more than expected is clamped to 1 by the
    // animator; e.g. 300 of 1200 bytes gives 0.25.
    setProgress(qreal(std::max<qint64>(received, 0)) / qreal(expected), animated);
}

void RingProgressView::setThicknessRatio(qreal ratio)
{
    // At 0.5 the pen is half the side wide and the ring fills the square right to its centre.
    m_thicknessRatio = std::clamp(ratio, 0.0, 0.5);
    update();
}

void RingProgressView::setTrackColor(const QColor &color)
{
    m_trackColor = color;
    update();
}

void RingProgressView::setProgressColor(const QColor &color)
{
    m_progressColor = color;
    update();
}

void RingProgressView::paintEvent(QPaintEvent *)
{
    const qreal side = std::min(width(), height());
    // The pen is at least 1 px, and the ring is inset by half a pen so the stroke stays inside the
    // square. Example: a 40x40 view at 0.1 gets a 4 px pen on a 36x36 ellipse at (2, 2).
    const qreal thickness = std::max<qreal>(1, side * m_thicknessRatio);
    const QRectF ring = QRectF((width() - side) / 2, (height() - side) / 2, side, side)
                            .adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_trackColor, thickness));
    painter.drawEllipse(ring);
    // At zero progress only the track is drawn.
    if (m_animator.value() <= 0)
        return;
    painter.setPen(QPen(m_progressColor, thickness, Qt::SolidLine, Qt::FlatCap));
    // Qt's angles are in 1/16 degree, counter-clockwise from three o'clock: start at twelve, go clockwise.
    painter.drawArc(ring, 90 * 16, -int(std::round(m_animator.value() * 360 * 16)));
}
