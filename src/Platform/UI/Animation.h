#pragma once

#include <QByteArray>
#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>

class QParallelAnimationGroup;
class QVariantAnimation;
class QWidget;

// A small block-style animation: animates properties of objects (geometry, position, opacity, any
// Q_PROPERTY) or calls a step function with the eased progress, optionally after a delay, and runs a
// completion that is told whether the animation ran to its end.
//
//   Animation::animate(300, 0, Animation::EaseInOut,
//                      {Animation::geometry(card, endRect), Animation::opacity(card, 0)},
//                      [card](bool) { card->deleteLater(); }, card);
//
// Rules:
// - The completion runs exactly once: at the end (finished = true), or when the animation is cut short
//   (finished = false) by stop(), by stopAll() on an animated object, or by a newer animation of the
//   same property of the same object, which takes over from the current value.
// - stop() moves every animated property to its end value before the completion runs; a takeover leaves
//   the properties to the newer animation.
// - The delay runs on the Scheduler; the animation itself is a Qt animation (the virtual clock drives
//   both in tests). The start values are read when the delay has passed.
// - With a context object, nothing (no step, no completion) runs once the context is destroyed.
// - A completion never runs inside animate() itself: an animation of duration 0 completes on the next
//   pass of the main loop.
// - The Animation object deletes itself after its completion.
class Animation : public QObject
{
    Q_OBJECT
public:
    enum Curve { EaseInOut, EaseIn, EaseOut, Linear };

    using Step = std::function<void(qreal progress)>;
    using Completion = std::function<void(bool finished)>;

    // One animated property: object.property moves from its value at the start to `to`.
    struct Target
    {
        QPointer<QObject> object;
        QByteArray property;
        QVariant to;
    };

    static Target geometry(QWidget *widget, const QRect &to);
    static Target pos(QWidget *widget, const QPoint &to);
    // Opacity through a QGraphicsOpacityEffect installed on demand; the effect is removed again when an
    // animation leaves the widget fully opaque.
    static Target opacity(QWidget *widget, qreal to);
    static Target property(QObject *object, const QByteArray &name, const QVariant &to);

    static Animation *animate(int durationMs, int delayMs, Curve curve, const QList<Target> &targets,
                              Completion completion = {}, QObject *context = nullptr);
    static Animation *animate(int durationMs, int delayMs, Curve curve, Step step, Completion completion = {},
                              QObject *context = nullptr);
    // The same with the targets on a damped spring: they overshoot their end values and swing back,
    // coming to rest by the end of the duration. damping is the spring's damping ratio (between 0 and
    // 1; smaller swings more), initialVelocity the speed at the start in whole distances per second.
    static Animation *spring(int durationMs, int delayMs, qreal damping, qreal initialVelocity,
                             const QList<Target> &targets, Completion completion = {},
                             QObject *context = nullptr);
    // A loop without end: calls step with the linear progress through each period (0 to 1, again and
    // again) until stop() or until the context is destroyed. stop() leaves the last step as it is (it
    // does not call step(1)); the holder resets what it draws. Spinners and rotations use it.
    static Animation *loop(int periodMs, Step step, QObject *context = nullptr);

    // Cuts the animation short: properties jump to their end values, the completion runs with false.
    void stop();
    // Cuts short every running or delayed animation that animates a property of the object (for a
    // widget also its opacity).
    static void stopAll(QObject *object);

    bool isWaiting() const { return m_waiting; }

    // Opacity of a widget as the opacity targets see it (1 without an effect).
    static qreal opacityOf(const QWidget *widget);
    static void setOpacity(QWidget *widget, qreal value);
    // Below this opacity (set here, or the end value of an opacity target from the moment it is made)
    // a widget takes no clicks: they reach what lies beneath it. It loses the focus it holds, and the
    // window gives no focus to it.
    static constexpr qreal kInertOpacity = 0.01;
    // Whether the widget or a widget it lies in is below kInertOpacity.
    static bool isFadedOut(const QWidget *widget);

    static QEasingCurve easingCurve(Curve curve);
    // Where a spring animation of that duration stands at progress t (0 to 1) of its time: 0 at the
    // start, 1 at the end; in between it passes 1 and swings back, within 1 % of 1 near the end.
    static qreal springProgress(qreal t, int durationMs, qreal damping, qreal initialVelocity);
    // A frame scaled about the centre of rest (a scale of 0 is an empty frame at the centre), so that a
    // widget drawn to its size appears scaled.
    static QRect scaledFrame(const QRect &rest, qreal scale);

private:
    Animation(int durationMs, Curve curve, QObject *context);
    ~Animation() override;
    void beginAfter(int delayMs); // at once without a delay
    void begin();
    void finish(bool finished, bool jumpToEnd);
    void takeOver();

    int m_duration = 0;
    Curve m_curve = EaseInOut;
    qreal m_damping = 0; // a spring when above 0
    qreal m_initialVelocity = 0;
    QList<Target> m_targets;
    Step m_step;
    Completion m_completion;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    bool m_waiting = false;
    bool m_done = false;
    bool m_starting = false;
    bool m_loops = false;
    quint64 m_delayId = 0;
    QParallelAnimationGroup *m_group = nullptr;
};
