#pragma once

#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <cmath>

// The physics of a scroll view, apart from any widget: how a drag moves the offset past an edge, the
// velocity of a release, what a release starts (a fling, a bounce, a page snap), and the motion that
// follows, frame by frame on a 1 ms step. ScrollView feeds it positions and timestamps and applies
// the offsets it computes; everything here is plain arithmetic on values.
class ScrollPhysics
{
public:
    // Share of the finger's movement that moves the content past an edge.
    static constexpr qreal kRubberBandFactor = 0.5;
    // Deceleration: the velocity keeps this share of itself per millisecond.
    static constexpr qreal kFriction = 0.998;
    // Below this speed (content px per ms) a deceleration stops.
    static constexpr qreal kStopVelocity = 0.02;
    // A release faster than this decelerates; slower releases stop where they are.
    static constexpr qreal kFlingVelocity = 0.1;
    // A paging release faster than this moves on by one page, slower ones go to the nearest page.
    static constexpr qreal kPagingFlickVelocity = 0.3;
    static constexpr qreal kMaxVelocity = 8.0;
    // Bounce: a critically damped spring towards the edge; settles in about half a second.
    static constexpr qreal kSpringOmega = 0.012;
    // Samples older than this before the release do not count for its velocity.
    static constexpr qint64 kVelocityWindow = 100;
    // How far past an edge an offset must be to count as outside the range.
    static constexpr qreal kEpsilon = 0.01;

    // One axis of a point (0: x, 1: y), so that each rule is written once for both axes.
    static qreal component(const QPointF &p, int axis) { return axis == 0 ? p.x() : p.y(); }
    static void setComponent(QPointF &p, int axis, qreal v) { axis == 0 ? p.setX(v) : p.setY(v); }
    static bool nearlyEqual(const QPointF &a, const QPointF &b)
    {
        return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
    }

    struct Sample
    {
        QPointF pos;
        qint64 time;
    };

    // The scrollable range of the offset and whether the content may leave it.
    struct Range
    {
        QPointF lo;
        QPointF hi;
        bool bounces = true;
    };

    // Moves offset by delta along one axis: 1:1 inside [lo, hi], at kRubberBandFactor outside, in both
    // directions, so a finger that returns to where it started brings the content back to where it
    // was. Without bounces the offset does not pass an edge it was inside of.
    static qreal rubberBand(qreal offset, qreal delta, qreal lo, qreal hi, bool bounces);

    // Drops samples that can no longer count for the velocity of a release after timestamp.
    static void trimSamples(QVector<Sample> &samples, qint64 timestamp);
    // Content velocity (px per ms, against the finger) over the samples of the last kVelocityWindow
    // ms before timestamp, with the finger at lastPos; clamped to kMaxVelocity, zero along an axis
    // that cannot scroll.
    static QPointF releaseVelocity(const QVector<Sample> &samples, const QPointF &lastPos, qint64 timestamp,
                                   bool horizontal, bool vertical);

    // What a release at offset with velocity starts.
    struct Release
    {
        QPointF velocity;    // zero along an axis released past its edge (that axis only bounces)
        bool willDecelerate; // anything moves after the release
        QPointF pageTarget;  // paging only: where the snap goes
    };
    static Release release(const QPointF &offset, const QPointF &velocity, const Range &range);
    // Paging: the page the offset snaps to along one axis, in offset units. The nearest page, or the
    // next one in the flick's direction when faster than kPagingFlickVelocity, at most one page from
    // the page the drag began on, within [lo, hi].
    static qreal pageTarget(qreal offset, qreal dragStart, qreal pageSize, qreal velocity, qreal lo,
                            qreal hi);
    static Release pagingRelease(const QPointF &offset, const QPointF &velocity, const QPointF &dragStart,
                                 const QSizeF &pageSize, bool horizontal, bool vertical, const Range &range);

    // One axis of a deceleration: friction inside the range, a spring back once past an edge.
    struct Axis
    {
        qreal position = 0;
        qreal velocity = 0;
        bool spring = false;
        bool springLow = false;
        bool done = false;
        // One millisecond. The edges are read afresh on every step: a range that changes during the
        // bounce (a header that makes room for itself) moves where the content comes to rest.
        void step(qreal lo, qreal hi, bool bounces);
    };

    // The motion after a release or an animated change: none, a deceleration (with bounce) or a tween
    // of the offset and the zoom scale with an ease-out curve.
    enum class Kind { None, Decelerate, Tween };
    static ScrollPhysics deceleration(const QPointF &from, const QPointF &velocity);
    static ScrollPhysics tween(const QPointF &from, const QPointF &to, qreal fromScale, qreal toScale,
                               int duration);
    ScrollPhysics() = default;

    Kind kind() const { return m_kind; }
    // Advances the motion to time (ms since it began) from offset: the frame to show.
    struct Frame
    {
        QPointF offset;
        qreal scale = 1;
        bool done = false;
    };
    Frame advance(int time, const QPointF &offset, const Range &range);

private:
    Kind m_kind = Kind::None;
    int m_time = 0;
    Axis m_axes[2];
    QPointF m_from, m_to;
    qreal m_fromScale = 1, m_toScale = 1;
    int m_duration = 1;
};
