/*
 * Shows a percentage as a ring and can animate it from a full ring down to a target in one or two
 * linear sweeps. animationWithPercent() chains sweeps through sweep(), whose completion either
 * starts the next sweep or ends the animation. m_run tags each animation, so a completion that
 * arrives after stopAnimation() or after a newer start is ignored. setPercent() yields to a
 * running animation unless it is given 100. paintEvent() draws either the plain rings or, with
 * left and right pictures bound, their halves revealed through a pie, and then a round mark at the
 * arc's end.
 */
#include "JVCircleView.h"

#include "UI/Animation.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kFirstHalfSeconds = 0.25;
constexpr qreal kEndMarkRatio = 0.1;

int sweepMilliseconds(qreal seconds)
{
    // Rounds rather than truncates: 0.45 s becomes 450 ms.
    return int(std::lround(seconds * 1000));
}

} // namespace

JVCircleView::JVCircleView(const QRect &frame, QWidget *parent) : RingProgressView(parent)
{
    setGeometry(frame);
    m_diameter = frame.width();
    setTrackColor(QColor(230, 230, 230));
    setProgressColor(QColor(255, 132, 0));
}

void JVCircleView::bindLeftImage(const QImage &leftImage, const QImage &rightImage,
                                 const QImage &backgroundImage)
{
    m_leftImage = leftImage;
    m_rightImage = rightImage;
    m_backgroundImage = backgroundImage;
    update();
}

void JVCircleView::setPercent(int percent)
{
    m_percent = std::clamp(percent, 0, 100);
    // Keeps the value but leaves the ring to the animation; 100 falls through, stops it and shows
    // the full ring.
    if (m_isAnimation && m_percent != 100)
        return;
    stopAnimation();
    setProgress(m_percent / 100.0, false);
}

void JVCircleView::animationWithPercent(int percent)
{
    stopAnimation();
    m_percent = std::clamp(percent, 0, 100);
    const qreal f = m_percent / 100.0;
    m_animationPercentage = f;
    m_isAnimation = true;
    if (f >= 0.5) {
        // f = 0.8 gives one sweep from 1 to 0.8 in 0.2 x 0.5 + 0.2 = 0.3 s, that is 300 ms.
        sweep(1, f, sweepMilliseconds((1 - f) * 0.5 + 0.2), {});
        return;
    }
    // f = 0.2 gives 1 to 0.5 in 250 ms, then 0.5 to 0.2 in 0.3 x 0.5 s = 150 ms.
    sweep(1, 0.5, sweepMilliseconds(kFirstHalfSeconds),
          [this, f] { sweep(0.5, f, sweepMilliseconds((0.5 - f) * 0.5), {}); });
}

void JVCircleView::sweep(qreal from, qreal to, int durationMs, std::function<void()> next)
{
    // Shows the start value at once, before the first animation step.
    setProgress(from, false);
    m_animation = Animation::animate(
        durationMs, 0, Animation::Linear,
        [this, from, to](qreal t) { setProgress(from + (to - from) * t, false); },
        [this, next, run = m_run](bool finished) {
            // A completion of an animation already replaced changes nothing.
            if (run != m_run)
                return;
            if (finished && next)
                next();
            else
                animationDidStop(finished);
        },
        this);
}

void JVCircleView::animationDidStop(bool finished)
{
    // An animation cut short ends too: otherwise the view would wait for it for good and take no
    // percentage any more.
    Q_UNUSED(finished)
    m_isAnimation = false;
}

void JVCircleView::stopAnimation()
{
    // Bumped before stopping, so the completion of the animation stopped here sees an old run
    // value and returns early.
    ++m_run;
    if (m_animation)
        m_animation->stop();
    m_isAnimation = false;
}

void JVCircleView::paintEvent(QPaintEvent *event)
{
    const bool pictures = !m_leftImage.isNull() && !m_rightImage.isNull();
    if (!pictures)
        RingProgressView::paintEvent(event);
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (pictures) {
        if (!m_backgroundImage.isNull())
            painter.drawImage(square, m_backgroundImage);
        if (progress() > 0) {
            // The arc uncovered clockwise from the top: a pie of the progress's angle.
            QPainterPath pie;
            pie.moveTo(square.center());
            // Qt angles run counter-clockwise from three o'clock, so 90 is the top and a negative
            // span goes clockwise; progress 0.25 spans -90, ending at three o'clock.
            pie.arcTo(square, 90, -progress() * 360);
            pie.closeSubpath();
            painter.save();
            painter.setClipPath(pie);
            const QRectF left(square.left(), square.top(), side / 2, side);
            const QRectF right(square.center().x(), square.top(), side / 2, side);
            painter.save();
            // Each picture is clipped to the pie and to its own half, so the left half comes from
            // the left picture and the right half from the right one.
            painter.setClipRect(left, Qt::IntersectClip);
            painter.drawImage(square, m_leftImage);
            painter.restore();
            painter.setClipRect(right, Qt::IntersectClip);
            painter.drawImage(square, m_rightImage);
            painter.restore();
        }
    }
    if (progress() <= 0)
        return;
    // The round mark at the end of the arc, on the middle of the ring.
    const qreal thickness = std::max<qreal>(1, side * thicknessRatio());
    const qreal radius = side / 2 - thickness / 2;
    const qreal angle = progress() * 2 * M_PI;
    // The angle runs clockwise from the top, and screen y grows downward, hence the minus cos;
    // progress 0.25 puts the mark level with the centre on its right.
    const QPointF end(square.center().x() + radius * std::sin(angle),
                      square.center().y() - radius * std::cos(angle));
    // The mark's diameter is a tenth of the side, at least 2: a side of 80 gives a radius of 4.
    const qreal mark = std::max<qreal>(2, side * kEndMarkRatio) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(progressColor());
    painter.drawEllipse(end, mark, mark);
}
