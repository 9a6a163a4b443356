/*
 * Bounces a button by animating a scale property on a graphics effect that draws the button scaled
 * about its centre. scaleAt turns animation progress into the scale. A named child animation lets
 * a second call find and stop the running bounce.
 */
#include "UIButton+TouchAnimation.h"

#include "UI/Animation.h"
#include "UI/Button.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int kDurationMs = 500;
// The object name that marks the running bounce among the button's children.
constexpr char kAnimationName[] = "bouce";
constexpr qreal kMaxScale = 1.1;

// Draws its widget scaled about the widget's centre by its "scale" property.
class TouchScaleEffect : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

    // Without the property set, the effect draws at rest, scale 1.0.
    qreal scale() const { return property("scale").isValid() ? property("scale").toReal() : 1.0; }
    void setScale(qreal scale)
    {
        setProperty("scale", scale);
        update();
    }

    // Grows the drawn area by the peak scale so the bounce is not clipped: a 100×40 button gets dx
    // 5, dy 2 and a 110×44 rect.
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        const qreal dx = rect.width() * (kMaxScale - 1) / 2;
        const qreal dy = rect.height() * (kMaxScale - 1) / 2;
        return rect.adjusted(-dx, -dy, dx, dy);
    }

protected:
    void draw(QPainter *painter) override
    {
        const qreal s = scale();
        // At rest the source is drawn directly, skipping the pixmap.
        if (qFuzzyCompare(s, 1.0)) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Translating to the centre, scaling and translating back makes the centre the fixed
        // point.
        painter->translate(centre);
        painter->scale(s, s);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }
};

// The scale at a point of the animation (0..1): key values 1.0, 0.9, 1.1, 1 at key times 0, 0.3, 0.6,
// 1; the segments run linear, linear and easing out.
qreal scaleAt(qreal progress)
{
    // progress 0.15 gives 1 − 0.1·0.5 = 0.95; 0.45 gives 0.9 + 0.2·0.5 = 1.0.
    if (progress <= 0.3)
        return 1.0 - 0.1 * (progress / 0.3);
    if (progress <= 0.6)
        return 0.9 + 0.2 * ((progress - 0.3) / 0.3);
    static const QEasingCurve easeOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    return 1.1 - 0.1 * easeOut.valueForProgress(std::min<qreal>(1.0, (progress - 0.6) / 0.4));
}
} // namespace

void Bounce::showTouchAnimation(Button *button)
{
    if (!button)
        return;
    // Only this file's own effect is reused; any other effect on the button makes the call do
    // nothing.
    auto *effect = dynamic_cast<TouchScaleEffect *>(button->graphicsEffect());
    if (!effect) {
        if (button->graphicsEffect())
            return;
        effect = new TouchScaleEffect;
        button->setGraphicsEffect(effect);
    }
    // A running bounce (a child of the button under the key's name) is cut short; the new one takes
    // over the same effect.
    if (auto *running = button->findChild<Animation *>(kAnimationName, Qt::FindDirectChildrenOnly)) {
        // Clearing the name first keeps the stopped animation from being found by a later call.
        running->setObjectName(QString());
        running->stop(); // deletes itself
    }

    // Guarded pointers, since the button or effect may be deleted while the bounce runs.
    QPointer<TouchScaleEffect> target = effect;
    QPointer<Button> owner = button;
    Animation *animation = Animation::animate(
        kDurationMs, 0, Animation::Linear,
        [target](qreal progress) {
            if (target)
                target->setScale(scaleAt(progress));
        },
        [owner, target](bool finished) {
            // The effect is removed only on a finished run while it is still the button's, so a
            // bounce cut short leaves the effect to its successor.
            if (finished && owner && target && owner->graphicsEffect() == target)
                owner->setGraphicsEffect(nullptr);
        },
        button);
    animation->setObjectName(kAnimationName);
    animation->setParent(button);
}
