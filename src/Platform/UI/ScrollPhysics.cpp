/*
 * Implements the scroll math as functions of plain values plus a small motion state. A drag runs
 * each move through rubberBand. On release, releaseVelocity over the trimmed samples feeds release
 * or pagingRelease, which decide whether anything moves. A Decelerate motion then has advance step
 * each axis 1 ms at a time, switching from friction to a spring once the axis is past an edge,
 * while a Tween motion eases offset and scale over a fixed duration. Only the motion object keeps
 * state: the last time advanced to, and each axis's velocity and phase.
 */
#include "ScrollPhysics.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace {
// Spring stiffness and damping for a unit mass: c = 2ω = 2·sqrt(k) is the critical damping.
constexpr qreal kSpringK = ScrollPhysics::kSpringOmega * ScrollPhysics::kSpringOmega;
constexpr qreal kSpringC = 2 * ScrollPhysics::kSpringOmega;
} // namespace

qreal ScrollPhysics::rubberBand(qreal offset, qreal delta, qreal lo, qreal hi, bool bounces)
{
    const qreal f = kRubberBandFactor;
    qreal x = offset;
    qreal rest = delta;
    // Spends the delta zone by zone: past an edge the content moves f per finger px, so a content
    // step s there uses s / f of the delta. Example: lo 0, hi 100, offset 120, delta -50: 20 px
    // back to the edge use 40 of the delta, and the remaining -10 moves 1:1 to 90. A delta of +50
    // from 90 reverses this back to 120.
    if (rest < 0) {
        if (x > hi) { // coming back from past the far edge
            const qreal step = std::max(rest * f, hi - x);
            x += step;
            rest -= step / f;
        }
        if (rest < 0 && x > lo) {
            const qreal step = std::max(rest, lo - x);
            x += step;
            rest -= step;
        }
        // Whatever finger movement is left goes past the near edge at the reduced rate.
        if (rest < 0)
            x += rest * f;
    } else if (rest > 0) {
        if (x < lo) {
            const qreal step = std::min(rest * f, lo - x);
            x += step;
            rest -= step / f;
        }
        if (rest > 0 && x < hi) {
            const qreal step = std::min(rest, hi - x);
            x += step;
            rest -= step;
        }
        if (rest > 0)
            x += rest * f;
    }
    // Without bounces, the clamp widens to include the starting offset, so an offset already
    // outside stays put instead of jumping to the edge.
    if (!bounces)
        x = std::clamp(x, std::min(lo, offset), std::max(hi, offset));
    return x;
}

void ScrollPhysics::trimSamples(QVector<Sample> &samples, qint64 timestamp)
{
    // Drops only from the front, so samples are expected in time order; it keeps twice the window
    // and never fewer than two samples.
    while (samples.size() > 2 && samples.first().time < timestamp - 2 * kVelocityWindow)
        samples.removeFirst();
}

QPointF ScrollPhysics::releaseVelocity(const QVector<Sample> &samples, const QPointF &lastPos,
                                       qint64 timestamp, bool horizontal, bool vertical)
{
    const Sample *reference = nullptr;
    for (const Sample &s : samples) {
        // The oldest sample inside the window is the reference, so the velocity is averaged over
        // up to kVelocityWindow ms. Example: the finger moves from y 300 to 240 in 60 ms, which is
        // -1 px/ms for the finger and +1 px/ms for the content.
        if (s.time >= timestamp - kVelocityWindow) {
            reference = &s;
            break;
        }
    }
    // With no sample in the window, or none earlier than the release, there is no velocity.
    if (!reference || timestamp <= reference->time)
        return {};
    // The content moves against the finger.
    const QPointF finger = (lastPos - reference->pos) / qreal(timestamp - reference->time);
    QPointF v(-finger.x(), -finger.y());
    v.setX(horizontal ? std::clamp(v.x(), -kMaxVelocity, kMaxVelocity) : 0.0);
    v.setY(vertical ? std::clamp(v.y(), -kMaxVelocity, kMaxVelocity) : 0.0);
    return v;
}

ScrollPhysics::Release ScrollPhysics::release(const QPointF &offset, const QPointF &velocity,
                                              const Range &range)
{
    // pageTarget starts at the offset, so any axis that pagingRelease skips keeps its own offset.
    Release r{velocity, false, offset};
    for (int a = 0; a < 2; ++a) {
        const qreal p = component(offset, a);
        // Past an edge the velocity is dropped so that only a bounce follows; inside the range,
        // only a speed above kFlingVelocity decelerates.
        const bool outside = p < component(range.lo, a) - kEpsilon || p > component(range.hi, a) + kEpsilon;
        if (outside)
            setComponent(r.velocity, a, 0);
        if (outside || std::abs(component(r.velocity, a)) > kFlingVelocity)
            r.willDecelerate = true;
    }
    return r;
}

// Example: pageSize 320, dragStart 640 (page 2), offset 700 (2.19 pages): a slow release snaps to
// 640, a velocity of 0.5 goes to page 3 (960), and -0.5 goes to max(ceil(2.19) - 1, 1) = 2, which
// is 640.
qreal ScrollPhysics::pageTarget(qreal offset, qreal dragStart, qreal pageSize, qreal velocity, qreal lo,
                                qreal hi)
{
    const qreal current = offset / pageSize;
    // The page the drag began on, which limits a flick to one page either way.
    const qreal start = std::round(dragStart / pageSize);
    qreal target = std::round(current);
    if (velocity > kPagingFlickVelocity)
        target = std::min(std::floor(current) + 1, start + 1);
    else if (velocity < -kPagingFlickVelocity)
        target = std::max(std::ceil(current) - 1, start - 1);
    return std::clamp(target * pageSize, lo, hi);
}

ScrollPhysics::Release ScrollPhysics::pagingRelease(const QPointF &offset, const QPointF &velocity,
                                                    const QPointF &dragStart, const QSizeF &pageSize,
                                                    bool horizontal, bool vertical, const Range &range)
{
    Release r = release(offset, velocity, range);
    for (int a = 0; a < 2; ++a) {
        // An axis that cannot scroll keeps pageTarget at its offset.
        if (!(a == 0 ? horizontal : vertical))
            continue;
        const qreal size = a == 0 ? pageSize.width() : pageSize.height();
        setComponent(r.pageTarget, a,
                     pageTarget(component(offset, a), component(dragStart, a), size, component(r.velocity, a),
                                component(range.lo, a), component(range.hi, a)));
    }
    // A paging release moves exactly when the snap target differs from the offset, overriding
    // release's fling test.
    r.willDecelerate = !ScrollPhysics::nearlyEqual(r.pageTarget, offset);
    return r;
}

void ScrollPhysics::Axis::step(qreal lo, qreal hi, bool bounces)
{
    if (done)
        return;
    qreal &p = position;
    qreal &v = velocity;
    if (spring) {
        const qreal target = springLow ? lo : hi;
        v += -kSpringK * (p - target) - kSpringC * v;
        p += v;
        if (std::abs(p - target) < 0.5 && std::abs(v) < 0.05) {
            p = target;
            v = 0;
            done = true;
        }
        return;
    }
    // The first step found past an edge only switches mode, to a spring toward the edge that was
    // crossed or, without bounces, to a stop at the edge; it moves nothing.
    if (p < lo - kEpsilon || p > hi + kEpsilon) {
        if (bounces) {
            spring = true;
            springLow = p < lo;
        } else {
            p = std::clamp(p, lo, hi);
            v = 0;
            done = true;
        }
        return;
    }
    p += v;
    // At 0.998 per ms the velocity halves in about 346 ms.
    v *= kFriction;
    // Without bounces the content stops at the edge it hits; with bounces it carries on past it,
    // and the next step turns on the spring.
    if (!bounces && (p < lo || p > hi)) {
        p = std::clamp(p, lo, hi);
        v = 0;
        done = true;
    } else if (std::abs(v) < kStopVelocity && p >= lo - kEpsilon && p <= hi + kEpsilon) {
        v = 0;
        done = true;
    }
}

ScrollPhysics ScrollPhysics::deceleration(const QPointF &from, const QPointF &velocity)
{
    ScrollPhysics m;
    m.m_kind = Kind::Decelerate;
    for (int a = 0; a < 2; ++a) {
        m.m_axes[a].position = component(from, a);
        m.m_axes[a].velocity = component(velocity, a);
    }
    return m;
}

ScrollPhysics ScrollPhysics::tween(const QPointF &from, const QPointF &to, qreal fromScale, qreal toScale,
                                   int duration)
{
    ScrollPhysics m;
    m.m_kind = Kind::Tween;
    m.m_from = from;
    m.m_to = to;
    m.m_fromScale = fromScale;
    m.m_toScale = toScale;
    // At least 1 ms so advance never divides by zero.
    m.m_duration = std::max(1, duration);
    return m;
}

ScrollPhysics::Frame ScrollPhysics::advance(int time, const QPointF &offset, const Range &range)
{
    // Default frame: the offset unchanged, the final scale and done, which is what a None motion
    // returns.
    Frame frame{offset, m_toScale, true};
    if (m_kind == Kind::Tween) {
        const qreal p = std::clamp(qreal(time) / m_duration, 0.0, 1.0);
        // OutCubic: fast at first, slowing toward the end.
        const qreal e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(p);
        frame.scale = m_fromScale + (m_toScale - m_fromScale) * e;
        frame.offset = m_from + (m_to - m_from) * e;
        frame.done = p >= 1.0;
        return frame;
    }
    if (m_kind != Kind::Decelerate)
        return frame;
    // One step per millisecond since the previous call, never negative and at most 10000, so a
    // long stall costs at most ten seconds of steps in one frame.
    const int steps = std::clamp(time - m_time, 0, 10000);
    m_time = time;
    for (int a = 0; a < 2; ++a) {
        Axis &ax = m_axes[a];
        ax.position = component(offset, a); // the offset as shown, in case something moved it
        for (int i = 0; i < steps && !ax.done; ++i)
            ax.step(component(range.lo, a), component(range.hi, a), range.bounces);
        setComponent(frame.offset, a, ax.position);
    }
    // The motion ends when both axes settle. An axis with zero velocity inside the range settles
    // on its first step.
    frame.done = m_axes[0].done && m_axes[1].done;
    return frame;
}
