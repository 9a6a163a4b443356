#pragma once

#include "UI/RingProgressView.h"

#include <QImage>
#include <QPointer>

#include <functional>

class Animation;

// A percentage shown as a ring over a background ring: the ring grows clockwise from the top, and a
// small round mark sits at the end of its arc. With pictures bound, the background picture fills the
// view and the ring shows the left picture's left half and the right picture's right half; without
// them the ring is drawn in the view's colours. The view shows a percentage at once (setPercent()),
// or animates down from a full ring to one (animationWithPercent()).
class JVCircleView : public RingProgressView
{
    Q_OBJECT
public:
    // The ring's diameter is the frame's width.
    explicit JVCircleView(const QRect &frame, QWidget *parent = nullptr);

    void bindLeftImage(const QImage &leftImage, const QImage &rightImage, const QImage &backgroundImage);

    // The last percentage set, always within 0 and 100 (a value outside is clamped first).
    int percent() const { return m_percent; }
    // Shows the percentage at once. While an animation runs only the value is kept, unless it is 100,
    // which ends the animation and shows the full ring.
    void setPercent(int percent);
    // Animates from a full ring down to the percentage: above one half in one sweep of
    // (1 - f) x 0.5 + 0.2 s; below, the first half in 0.25 s, then the rest in (0.5 - f) x 0.5 s
    // (f = percent / 100).
    void animationWithPercent(int percent);

    bool isAnimation() const { return m_isAnimation; }
    qreal animationPercentage() const { return m_animationPercentage; }
    qreal kColorViewHeight() const { return m_diameter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Runs one sweep of the ring from one fraction to another; then runs next when it finished.
    void sweep(qreal from, qreal to, int durationMs, std::function<void()> next);
    void animationDidStop(bool finished);
    void stopAnimation();

    int m_percent = 0;
    qreal m_animationPercentage = 0;
    bool m_isAnimation = false;
    qreal m_diameter = 0;
    QImage m_leftImage;
    QImage m_rightImage;
    QImage m_backgroundImage;
    QPointer<Animation> m_animation;
    int m_run = 0; // counts the animations started and stopped
};
