/*
 * Builds Qt property animations from durations in seconds and repeat counts, plus helpers for
 * reading a URL parameter and making an image view. Durations go through milliseconds(), which
 * maps non-positive and NaN values to 0 and caps them at int max. Repeat counts go through
 * loops(), which maps them to a loop count. reversing() builds there-and-back keyframes, so one
 * loop takes twice the given time. The returned animations have no target object and no parent,
 * and the caller sets the target and owns them.
 */
#include "JVCommon.h"

#include "UI/Animation.h"
#include "UI/ImageView.h"

#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QUrl>
#include <QtMath>

#include <cmath>
#include <limits>

namespace {

int milliseconds(double seconds)
{
    if (!(seconds > 0)) // also NaN
        return 0;
    // 1.2345 s rounds to 1235 ms, and infinity clamps to int max.
    return int(std::min(std::round(seconds * 1000), double(std::numeric_limits<int>::max())));
}

// A repetition count as a Qt loop count: 0 or less (or NaN) plays once, infinity repeats without end.
int loops(double count)
{
    // -1 is Qt's loop count for repeating without end.
    if (std::isinf(count) && count > 0)
        return -1;
    // 0, negative values and NaN fail this test; below, 2.6 rounds to 3 loops.
    if (!(count >= 1))
        return 1;
    return int(std::min(std::round(count), double(std::numeric_limits<int>::max())));
}

QPropertyAnimation *propertyAnimation(const QByteArray &property, int durationMs, int loopCount)
{
    auto *animation = new QPropertyAnimation;
    animation->setPropertyName(property);
    animation->setDuration(durationMs);
    animation->setLoopCount(loopCount);
    return animation;
}

// From `from` to `to` in `seconds` and back in as many; the loop takes twice the time.
QPropertyAnimation *reversing(const QByteArray &property, const QVariant &from, const QVariant &to,
                              double seconds, int loopCount)
{
    // Each half is capped at 2^29 ms so that doubling stays within int: 1.5 s gives a 3000 ms
    // loop.
    auto *animation = propertyAnimation(property, 2 * std::min(milliseconds(seconds), 1 << 29), loopCount);
    animation->setKeyValueAt(0, from);
    // Keys at 0, 0.5 and 1 bring each loop back to its start, so repeats join without a jump.
    animation->setKeyValueAt(0.5, to);
    animation->setKeyValueAt(1, from);
    return animation;
}

// A parallel group whose loop lasts a set time, whatever its children last.
class TimedParallelGroup : public QParallelAnimationGroup
{
public:
    explicit TimedParallelGroup(int durationMs) : m_duration(durationMs) {}
    int duration() const override { return m_duration; }

private:
    int m_duration;
};

} // namespace

QString JVCommon::getParamValueFromUrl(const QString &url, const QString &paramName)
{
    QString name = paramName;
    // Both "id" and "id=" search for "id=".
    if (!name.endsWith(QLatin1Char('=')))
        name += QLatin1Char('=');
    const qsizetype at = url.indexOf(name);
    if (at < 0)
        return {};
    // A match must open the string or follow ?, & or #, so in "?uid=5" the name "id" is not
    // matched.
    if (at > 0) {
        const QChar before = url.at(at - 1);
        if (before != QLatin1Char('?') && before != QLatin1Char('&') && before != QLatin1Char('#'))
            return {};
    }
    const qsizetype start = at + name.size();
    // The value runs up to the next & or to the end: "a=1&b=2" with "a" gives "1".
    qsizetype end = url.indexOf(QLatin1Char('&'), start);
    if (end < 0)
        end = url.size();
    const QString value = QUrl::fromPercentEncoding(url.mid(start, end - start).toUtf8());
    // A value that is present but empty returns an empty, non-null string, unlike the null result
    // for a name that is not found.
    return value.isNull() ? QStringLiteral("") : value;
}

ImageView *JVCommon::getImageViewWithFrame(const QRectF &frame, const QColor &backgroundColor,
                                           QWidget *parent)
{
    auto *view = new ImageView(parent);
    view->setGeometry(frame.toRect());
    view->setBackgroundColor(backgroundColor);
    return view;
}

QPropertyAnimation *JVCommon::opacityForever_Animation(double duration)
{
    return reversing("opacity", 1.0, 0.0, duration, -1);
}

QPropertyAnimation *JVCommon::opacityTimes_Animation(double repeatCount, double duration)
{
    // The opacity goes 1 to 0.4 and back within each loop.
    QPropertyAnimation *animation = reversing("opacity", 1.0, 0.4, duration, loops(repeatCount));
    // Ease-in forward and the same curve played backward: over the whole loop that is ease-in-out.
    animation->setEasingCurve(Animation::easingCurve(Animation::EaseInOut));
    return animation;
}

QPropertyAnimation *JVCommon::moveX(double duration, double x)
{
    // Only the end value is set, so the move starts from the target's x at the moment the
    // animation starts.
    QPropertyAnimation *animation = propertyAnimation("x", milliseconds(duration), 1);
    animation->setEndValue(x);
    return animation;
}

QPropertyAnimation *JVCommon::moveY(double duration, double y)
{
    QPropertyAnimation *animation = propertyAnimation("y", milliseconds(duration), 1);
    animation->setEndValue(y);
    return animation;
}

QPropertyAnimation *JVCommon::scale(double to, double from, double duration, double repeatCount)
{
    // The arguments are passed in reversing()'s order, so the scale goes from `from` to `to` and
    // back.
    return reversing("scale", from, to, duration, loops(repeatCount));
}

QParallelAnimationGroup *JVCommon::groupAnimation(const QList<QAbstractAnimation *> &animations,
                                                  double duration, double repeatCount)
{
    auto *group = new TimedParallelGroup(milliseconds(duration));
    group->setLoopCount(loops(repeatCount));
    for (QAbstractAnimation *animation : animations) {
        // Null entries are skipped; the group takes ownership of every animation added.
        if (animation)
            group->addAnimation(animation);
    }
    return group;
}

QPropertyAnimation *JVCommon::keyframeAniamtion(const QPainterPath &path, double duration, double repeatCount)
{
    QPropertyAnimation *animation = propertyAnimation("pos", milliseconds(duration), loops(repeatCount));
    animation->setEasingCurve(Animation::easingCurve(Animation::EaseIn));
    if (path.isEmpty()) {
        // Nothing to follow: the position stays where it is.
        animation->setKeyValueAt(0, path.currentPosition());
        animation->setKeyValueAt(1, path.currentPosition());
        return animation;
    }
    // Straight pieces between points spaced evenly along the length; enough of them that curves
    // look smooth.
    constexpr int pieces = 64;
    for (int i = 0; i <= pieces; ++i) {
        const qreal at = qreal(i) / pieces;
        // pointAtPercent() takes a fraction of the path's length, so the 65 keys at steps of 1/64
        // are evenly spaced by distance rather than by path element.
        animation->setKeyValueAt(at, path.pointAtPercent(at));
    }
    return animation;
}

QPropertyAnimation *JVCommon::movepoint(const QPointF &point)
{
    // A fixed 250 ms move from the current position to the point.
    QPropertyAnimation *animation = propertyAnimation("pos", 250, 1);
    animation->setEndValue(point);
    return animation;
}

QPropertyAnimation *JVCommon::rotation(double duration, double angle, int direction, int repeatCount)
{
    const int count = std::max(repeatCount, 1);
    const double sign = direction > 0 ? 1 : direction < 0 ? -1 : 0;
    // Angle π/2, direction 1 and count 3 give 270 degrees over three durations; direction 0 or a
    // non-finite angle gives 0 degrees.
    const double degrees = std::isfinite(angle) ? qRadiansToDegrees(angle) * sign * count : 0;
    const int ms = milliseconds(duration);
    QPropertyAnimation *animation = propertyAnimation(
        "rotation",
        ms > std::numeric_limits<int>::max() / count ? std::numeric_limits<int>::max() : ms * count, 1);
    animation->setEndValue(degrees);
    return animation;
}
