/*
 * Implements Animation on Qt property animations, with the Scheduler for delays and one
 * process-wide list of live animations. A factory creates the object, stores targets or a step,
 * and beginAfter() either starts at once or schedules begin(). begin() ends older clashing
 * animations, builds a parallel group of property animations plus an optional driver for the step,
 * and starts it. Every ending except a destroyed context goes through finish(), which m_done
 * limits to one run: it settles properties, drops opaque effects, runs or defers the completion
 * and deletes the object. Opacity goes through an opacity effect, and followOpacity makes widgets
 * below kInertOpacity let clicks through.
 */
#include "Animation.h"

#include "Foundation/Scheduler.h"
#include "Window.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include <cmath>

namespace {
// These are dynamic property names: one marks effects created here, and the other two remember a
// widget's faded state and its own mouse transparency.
const char kOwnEffect[] = "_animationOpacityEffect";
const char kFadedInert[] = "_fadedInert";
const char kWasTransparent[] = "_fadedWasTransparent";

QList<Animation *> &liveAnimations()
{
    // Each Animation is appended on construction and removed on finish, on context destruction or
    // in the destructor; takeOver() and stopAll() search it.
    static QList<Animation *> list;
    return list;
}

QGraphicsOpacityEffect *ownOpacityEffect(const QWidget *widget)
{
    // Returns any opacity effect on the widget, whether made here or not; only dropOpaqueEffect()
    // checks the kOwnEffect mark.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect;
}

// A widget faded below Animation::kInertOpacity lets clicks through to what lies beneath it, as a
// view that can no longer be seen should; it keeps its own setting for when it comes back. An
// animation sets this from its end value when it starts, as the phone platform's model value changes
// at once: a fading-out view stops taking clicks at once, a fading-in one takes them at once.
void followOpacity(QWidget *widget, qreal opacity)
{
    const bool inert = opacity < Animation::kInertOpacity;
    // It acts only on a change of state, so the widget's own transparency is recorded once on
    // entering and restored once on leaving.
    if (inert == widget->property(kFadedInert).toBool())
        return;
    widget->setProperty(kFadedInert, inert);
    if (inert) {
        widget->setProperty(kWasTransparent, widget->testAttribute(Qt::WA_TransparentForMouseEvents));
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        // The focus goes back to where it was before the view opened, or nowhere.
        Window::focusLeaves(widget);
    } else {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, widget->property(kWasTransparent).toBool());
    }
}

QGraphicsOpacityEffect *ensureOpacityEffect(QWidget *widget)
{
    if (auto *effect = ownOpacityEffect(widget))
        return effect;
    // The effect is parented to the widget and starts at 1.0, so installing it changes nothing on
    // screen until a value is set.
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1.0);
    effect->setProperty(kOwnEffect, true);
    widget->setGraphicsEffect(effect);
    return effect;
}

// A fully opaque widget needs no effect; removing ours spares the offscreen composition.
void dropOpaqueEffect(QObject *object)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(object);
    // Effects not made here, and effects still below 1, are left in place.
    if (!effect || !effect->property(kOwnEffect).toBool() || effect->opacity() < 1.0)
        return;
    // The check that the widget still holds this effect keeps an effect that was since replaced
    // from removing the widget's current one.
    if (auto *widget = qobject_cast<QWidget *>(effect->parent());
        widget && widget->graphicsEffect() == effect)
        widget->setGraphicsEffect(nullptr); // deletes the effect
}

// A property animation that runs its target along the spring curve (a custom easing curve is a plain
// function without parameters, so it cannot carry the spring's damping and duration).
class SpringPropertyAnimation : public QPropertyAnimation
{
public:
    SpringPropertyAnimation(QObject *target, const QByteArray &property, int durationMs, qreal damping,
                            qreal initialVelocity, QObject *parent)
        : QPropertyAnimation(target, property, parent), m_durationMs(durationMs), m_damping(damping),
          m_initialVelocity(initialVelocity)
    {}

protected:
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override
    {
        // progress has already passed the easing curve (Linear for springs) and is then mapped
        // through springProgress(), which can exceed 1, so values overshoot `to`.
        return QPropertyAnimation::interpolated(
            from, to, Animation::springProgress(progress, m_durationMs, m_damping, m_initialVelocity));
    }

private:
    int m_durationMs;
    qreal m_damping;
    qreal m_initialVelocity;
};
} // namespace

Animation::Target Animation::geometry(QWidget *widget, const QRect &to)
{
    return {widget, "geometry", to};
}

Animation::Target Animation::pos(QWidget *widget, const QPoint &to)
{
    return {widget, "pos", to};
}

Animation::Target Animation::opacity(QWidget *widget, qreal to)
{
    // The inert state follows the end value as soon as the target is made, before any delay has
    // passed.
    followOpacity(widget, to);
    return {ensureOpacityEffect(widget), "opacity", to};
}

Animation::Target Animation::property(QObject *object, const QByteArray &name, const QVariant &to)
{
    return {object, name, to};
}

qreal Animation::opacityOf(const QWidget *widget)
{
    const auto *effect = ownOpacityEffect(widget);
    return effect ? effect->opacity() : 1.0;
}

bool Animation::isFadedOut(const QWidget *widget)
{
    // The walk goes up the parent chain but stops at the window itself.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kFadedInert).toBool())
            return true;
    }
    return false;
}

void Animation::setOpacity(QWidget *widget, qreal value)
{
    followOpacity(widget, value);
    // Setting full opacity on a widget without an effect creates none.
    if (value >= 1.0 && !ownOpacityEffect(widget))
        return;
    auto *effect = ensureOpacityEffect(widget);
    effect->setOpacity(value);
    // At 1.0 the effect just written is removed again.
    dropOpaqueEffect(effect);
}

QEasingCurve Animation::easingCurve(Curve curve)
{
    switch (curve) {
    case EaseIn:
        return QEasingCurve::InQuad;
    case EaseOut:
        return QEasingCurve::OutQuad;
    case Linear:
        return QEasingCurve::Linear;
    case EaseInOut:
        // EaseInOut leaves the switch and takes the InOutQuad return below, which also covers any
        // value outside the enum.
        break;
    }
    return QEasingCurve::InOutQuad;
}

qreal Animation::springProgress(qreal t, int durationMs, qreal damping, qreal initialVelocity)
{
    if (t <= 0)
        return 0;
    // A duration of zero or less jumps straight to the end.
    if (t >= 1 || durationMs <= 0)
        return 1;
    // An under-damped oscillator whose swing shrinks to 1 % of the distance by the end of the duration.
    const qreal zeta = std::clamp(damping, 0.01, 0.99);
    const qreal seconds = durationMs / 1000.0;
    // omega is chosen so that exp(-zeta * omega * seconds) = 1/100 at the end: for example, zeta
    // 0.5 over 0.5 s gives omega = 4.605 / 0.25 ≈ 18.4.
    const qreal omega = std::log(100.0) / (zeta * seconds);
    const qreal damped = omega * std::sqrt(1 - zeta * zeta);
    const qreal time = t * seconds;
    // The distance left: 1 at the start, moving towards 0 at initialVelocity.
    const qreal left =
        std::exp(-zeta * omega * time) *
        (std::cos(damped * time) + (zeta * omega - initialVelocity) / damped * std::sin(damped * time));
    return 1 - left;
}

QRect Animation::scaledFrame(const QRect &rest, qreal scale)
{
    // A negative scale counts as 0. For example, 100×50 at the origin scaled by 0.5 gives a 50×25
    // frame about the centre (50, 25).
    const QSizeF size = QSizeF(rest.size()) * std::max<qreal>(scale, 0);
    const QPointF centre = QRectF(rest).center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height())
        .toRect();
}

Animation::Animation(int durationMs, Curve curve, QObject *context)
    : m_duration(std::max(durationMs, 0)), m_curve(curve), m_context(context),
      m_hasContext(context != nullptr)
{
    liveAnimations().append(this);
    if (context) {
        // A destroyed context silences the animation: no step, no completion.
        connect(context, &QObject::destroyed, this, [this] {
            if (m_done)
                return;
            m_done = true;
            // A pending delay is cancelled too, so begin() never runs.
            Scheduler::cancel(m_delayId);
            if (m_group)
                m_group->stop();
            liveAnimations().removeAll(this);
            deleteLater();
        });
    }
}

Animation::~Animation()
{
    liveAnimations().removeAll(this);
}

Animation *Animation::animate(int durationMs, int delayMs, Curve curve, const QList<Target> &targets,
                              Completion completion, QObject *context)
{
    auto *animation = new Animation(durationMs, curve, context);
    animation->m_targets = targets;
    animation->m_completion = std::move(completion);
    animation->beginAfter(delayMs);
    return animation;
}

Animation *Animation::animate(int durationMs, int delayMs, Curve curve, Step step, Completion completion,
                              QObject *context)
{
    auto *animation = new Animation(durationMs, curve, context);
    animation->m_step = std::move(step);
    animation->m_completion = std::move(completion);
    animation->beginAfter(delayMs);
    return animation;
}

Animation *Animation::spring(int durationMs, int delayMs, qreal damping, qreal initialVelocity,
                             const QList<Target> &targets, Completion completion, QObject *context)
{
    auto *animation = new Animation(durationMs, Linear, context);
    animation->m_damping = std::clamp(damping, 0.01, 0.99);
    animation->m_initialVelocity = initialVelocity;
    animation->m_targets = targets;
    animation->m_completion = std::move(completion);
    animation->beginAfter(delayMs);
    return animation;
}

Animation *Animation::loop(int periodMs, Step step, QObject *context)
{
    // A period below 1 ms is raised to 1 so the looping driver has a positive duration.
    auto *animation = new Animation(std::max(periodMs, 1), Linear, context);
    animation->m_step = std::move(step);
    animation->m_loops = true;
    animation->beginAfter(0);
    return animation;
}

void Animation::beginAfter(int delayMs)
{
    if (delayMs > 0) {
        // takeOver() skips waiting animations, so a delayed animation ends no other animation
        // until it actually begins.
        m_waiting = true;
        m_delayId = Scheduler::after(
            delayMs, [this] { begin(); }, this);
    } else {
        begin();
    }
}

void Animation::takeOver()
{
    // Older running animations of the same properties end here, unfinished.
    const QList<Animation *> others = liveAnimations();
    for (Animation *other : others) {
        if (other == this || other->m_done || other->m_waiting || !liveAnimations().contains(other))
            continue;
        bool clash = false;
        for (const Target &mine : std::as_const(m_targets)) {
            for (const Target &theirs : std::as_const(other->m_targets)) {
                // A clash needs the same object and the same property name; geometry and pos on
                // one widget do not clash.
                if (mine.object && mine.object == theirs.object && mine.property == theirs.property)
                    clash = true;
            }
        }
        if (clash)
            other->finish(false, false);
    }
}

void Animation::begin()
{
    m_waiting = false;
    m_delayId = 0;
    // A context destroyed during the delay has already marked the animation done.
    if (m_done)
        return;
    // While m_starting is set, any finish() defers the completion to the Scheduler.
    m_starting = true;
    takeOver();
    m_group = new QParallelAnimationGroup(this);
    const QEasingCurve easing = easingCurve(m_curve);
    for (const Target &target : std::as_const(m_targets)) {
        if (!target.object)
            continue;
        // An animated object that goes away cuts the animation short; the completion then runs on the
        // next pass of the main loop, not inside the object's destruction.
        connect(target.object, &QObject::destroyed, this, [this] {
            m_starting = true;
            finish(false, true);
            m_starting = false;
        });
        // A positive m_damping, set only by spring(), picks the spring interpolation.
        auto *animation = m_damping > 0
                              ? new SpringPropertyAnimation(target.object, target.property, m_duration,
                                                            m_damping, m_initialVelocity, m_group)
                              : new QPropertyAnimation(target.object, target.property, m_group);
        animation->setDuration(m_duration);
        animation->setEasingCurve(easing);
        // The start value is read now, after takeOver(), so it is the current value left by any
        // animation that was cut short.
        animation->setStartValue(target.object->property(target.property));
        animation->setEndValue(target.to);
        m_group->addAnimation(animation);
    }
    if (m_step) {
        // The step is driven by a value animation from 0 to 1 on the same easing curve, inside the
        // same group.
        auto *driver = new QVariantAnimation(m_group);
        driver->setDuration(m_duration);
        driver->setStartValue(0.0);
        driver->setEndValue(1.0);
        driver->setEasingCurve(easing);
        // A loop count of -1 repeats the driver without end, so a looping group never finishes by
        // itself.
        driver->setLoopCount(m_loops ? -1 : 1);
        connect(driver, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            if (!m_done && m_step)
                m_step(value.toReal());
        });
        m_group->addAnimation(driver);
    }
    // Only a natural end of the group arrives here; it reports finished and sets the exact end
    // values.
    connect(m_group, &QAbstractAnimation::finished, this, [this] { finish(true, true); });
    // With no live target and no step, the group is empty and finish() runs now; m_starting is
    // still set, so its completion is deferred.
    if (m_group->animationCount() == 0) {
        finish(true, true);
    } else {
        m_group->start();
    }
    m_starting = false;
}

void Animation::finish(bool finished, bool jumpToEnd)
{
    if (m_done)
        return;
    m_done = true;
    liveAnimations().removeAll(this);
    Scheduler::cancel(m_delayId);
    if (m_group && m_group->state() != QAbstractAnimation::Stopped) {
        // Signals are blocked so stopping the group triggers none of the handlers connected to it.
        m_group->blockSignals(true);
        m_group->stop();
    }
    if (jumpToEnd) {
        for (const Target &target : std::as_const(m_targets)) {
            if (target.object)
                target.object->setProperty(target.property, target.to);
        }
        // A loop never receives step(1.0), so a spinner keeps its last frame.
        if (m_step && !m_loops)
            m_step(1.0);
    }
    for (const Target &target : std::as_const(m_targets)) {
        // Opacity targets that ended at 1.0 lose the effect made for them.
        if (target.object && target.property == "opacity")
            dropOpaqueEffect(target.object);
    }
    // The completion is moved out so it can run only once and outlives this object, which deletes
    // itself below.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (!completion) {
        deleteLater();
        return;
    }
    if (m_starting) {
        // Never complete inside animate() (the caller has not even got the animation back yet) nor
        // inside the destruction of an animated object.
        QPointer<QObject> context = m_context;
        const bool hasContext = m_hasContext;
        // Everything is captured by value because this object is deleted before the call.
        Scheduler::async([completion, finished, context, hasContext] {
            // Without a context the completion always runs; with one, it runs only if the context
            // still exists.
            if (!hasContext || context)
                completion(finished);
        });
        deleteLater();
        return;
    }
    if (!m_hasContext || m_context)
        completion(finished);
    deleteLater();
}

void Animation::stop()
{
    // Stopping jumps to the end values but reports not finished.
    finish(false, true);
}

void Animation::stopAll(QObject *object)
{
    if (!object)
        return;
    QObject *effect = nullptr;
    // For a widget, its graphics effect is matched too, so opacity targets are caught.
    if (auto *widget = qobject_cast<QWidget *>(object))
        effect = widget->graphicsEffect();
    // A copy is walked because stop() removes animations from the live list.
    const QList<Animation *> all = liveAnimations();
    for (Animation *animation : all) {
        if (!liveAnimations().contains(animation) || animation->m_done)
            continue;
        for (const Target &target : std::as_const(animation->m_targets)) {
            if (target.object && (target.object == object || (effect && target.object == effect))) {
                animation->stop();
                // One stop per animation is enough; later targets need no check.
                break;
            }
        }
    }
}
