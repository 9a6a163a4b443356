#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class ImageView;
class QAbstractAnimation;
class QPainterPath;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QWidget;

// Small helpers of the interface kit.
class JVCommon
{
public:
    JVCommon() = delete;

    // The value of a query parameter of url: name (with or without a trailing "=") must stand at the
    // very start or right after "?", "&" or "#" at its first occurrence; the value runs to the next
    // "&" or the end and is returned with its percent escapes decoded as UTF-8. A null string when the
    // parameter is not found.
    static QString getParamValueFromUrl(const QString &url, const QString &paramName);
    // An image view with that frame and background colour.
    static ImageView *getImageViewWithFrame(const QRectF &frame, const QColor &backgroundColor,
                                            QWidget *parent = nullptr);

    // Animation factories. Each returns a new animation that is not started and has no target yet:
    // the caller owns it and sets the target with setTargetObject() before start(). Durations are in
    // seconds and counts in repetitions, as floats; a count of 0 or less plays once, an infinite
    // count repeats without end (loop count -1). Every animation keeps its last value when it ends.
    // A "reversing" animation runs forward and back within one loop, so it ends where it started.
    //
    // Properties driven (the target must have them):
    // - opacity factories: "opacity" — for a widget, the QGraphicsOpacityEffect that
    //   Animation::opacity(widget, ...).object installs; a QGraphicsObject has it too;
    // - moveX, moveY: "x", "y" of a QGraphicsObject (a widget takes them inside a
    //   QGraphicsProxyWidget), from the current value to the number;
    // - movepoint, keyframeAniamtion: "pos" (a widget's position in its parent, or a QGraphicsObject's);
    // - scale: "scale" of a QGraphicsObject;
    // - rotation: "rotation" of a QGraphicsObject, in degrees about the z axis.

    // Opacity from 1 to 0 and back, linear, repeated without end.
    static QPropertyAnimation *opacityForever_Animation(double duration);
    // Opacity from 1 to 0.4 and back, ease-in both ways, the given number of times.
    static QPropertyAnimation *opacityTimes_Animation(double repeatCount, double duration);
    static QPropertyAnimation *moveX(double duration, double x);
    static QPropertyAnimation *moveY(double duration, double y);
    // Scale from `from` to `to` and back, linear.
    static QPropertyAnimation *scale(double to, double from, double duration, double repeatCount);
    // The animations run together (the group takes them over) for `duration` seconds a loop: one
    // that runs longer is cut off there, one that ends sooner keeps its last value.
    static QParallelAnimationGroup *groupAnimation(const QList<QAbstractAnimation *> &animations,
                                                   double duration, double repeatCount);
    // Position along the path (evenly by length), ease-in.
    static QPropertyAnimation *keyframeAniamtion(const QPainterPath &path, double duration,
                                                 double repeatCount);
    // Position to the point in a quarter of a second.
    static QPropertyAnimation *movepoint(const QPointF &point);
    // Rotation by `angle` (radians, 2 pi a full turn) about the axis (0, 0, direction): clockwise on
    // screen for a positive direction, the other way for a negative one, none for 0. The turns add up
    // over the repetitions (the second turn goes on from where the first ended), linearly, so the
    // result is one run of repeatCount x duration to repeatCount x angle.
    static QPropertyAnimation *rotation(double duration, double angle, int direction, int repeatCount);
};
