/*
 * Implements the drag-to-go-back gesture, keeping all of its state on the NavigationController: an
 * on flag, a start point and a sliding flag as dynamic properties, plus one named child
 * recogniser. Recogniser events go to panToBack. It lays out the top and previous views on each
 * move, and on release it hands over to slide(), which animates both views and then pops or
 * removes the previous view. The sliding flag lasts for the whole animation and blocks new drags
 * in gestureRecognizerShouldBegin. Callbacks capture a QPointer so that they do nothing once the
 * controller is gone.
 */
#include "UINavigationController+ZUBackGesture.h"

#include "UI/Animation.h"
#include "UI/NavigationController.h"
#include "UI/PanGestureRecognizer.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

// The recogniser is found again by this object name, so changing a name would stop existing state
// being found and, for the recogniser, would create a second one.
const char *const kEnabledKey = "__zuakenabg";
const char *const kRecognizerName = "__zuakpanges";
const char *const kStartPointKey = "__zuakstartp";
const char *const kSlidingKey = "__zuaksliding";

// topView() and previousView() dereference without checks, so every caller tests this before using
// them.
bool hasTwoScreens(const NavigationController *nav)
{
    return nav && nav->viewControllers().size() >= 2 && nav->isViewLoaded();
}

QWidget *topView(NavigationController *nav)
{
    return nav->topViewController()->view();
}

QWidget *previousView(NavigationController *nav)
{
    return nav->previousViewController()->view();
}

QRect frameAt(NavigationController *nav, qreal x)
{
    // The offset is rounded to whole pixels: 12.6 moves the frame by 13.
    return nav->contentFrame().translated(int(std::lround(x)), 0);
}

// Slides both views to the offset `to` and then runs `done` (only while the controller lives).
void slide(NavigationController *nav, qreal to, std::function<void(NavigationController *)> done)
{
    // The minimum of 1 keeps the division below finite when the content frame has no width.
    const int width = std::max(1, nav->contentFrame().width());
    const qreal x = topView(nav)->x();
    // Example: W 320 with the top view at x 160 gives 350 x 160 / 320 = 175 ms.
    const int duration = int(std::lround(BackGesture::kSlideMs * std::abs(width - x) / width));
    // The flag is set before the animation starts, so no new drag can begin until the completion
    // clears it.
    nav->setProperty(kSlidingKey, true);
    QPointer<NavigationController> guard = nav;
    Animation::animate(
        duration, 0, Animation::EaseInOut,
        {Animation::geometry(topView(nav), frameAt(nav, to)),
         Animation::geometry(previousView(nav), frameAt(nav, to / 2 - width / 2.0))},
        [guard, done](bool) {
            // If the controller was destroyed during the animation, the completion is skipped; the
            // properties went away with it.
            if (!guard)
                return;
            guard->setProperty(kSlidingKey, false);
            done(guard);
        },
        nav);
}

} // namespace

bool BackGesture::enableBackGesture(const NavigationController *nav)
{
    return nav && nav->property(kEnabledKey).toBool();
}

void BackGesture::setEnableBackGesture(NavigationController *nav, bool enabled)
{
    if (!nav)
        return;
    nav->setProperty(kEnabledKey, enabled);
    // Enabling creates the recogniser on first use and attaches it to the controller's view;
    // disabling detaches it but keeps it for later.
    panGestureRecognizer(nav)->setView(enabled ? nav->view() : nullptr);
    nav->setInteractivePopOverridden(enabled);
}

PanGestureRecognizer *BackGesture::panGestureRecognizer(NavigationController *nav)
{
    if (auto *existing = nav->findChild<PanGestureRecognizer *>(QLatin1String(kRecognizerName),
                                                                Qt::FindDirectChildrenOnly))
        return existing;
    QPointer<NavigationController> guard = nav;
    auto *recognizer = new PanGestureRecognizer(
        [guard](PanGestureRecognizer *pan) {
            if (guard)
                panToBack(guard, pan);
        },
        nav);
    recognizer->setObjectName(QLatin1String(kRecognizerName));
    recognizer->setDirection(PanGestureRecognizer::Direction::Horizontal);
    recognizer->setShouldBegin(
        [guard](PanGestureRecognizer *pan) { return guard && gestureRecognizerShouldBegin(guard, pan); });
    return recognizer;
}

QPointF BackGesture::startPanPoint(const NavigationController *nav)
{
    return nav ? nav->property(kStartPointKey).toPointF() : QPointF();
}

void BackGesture::setStartPanPoint(NavigationController *nav, const QPointF &point)
{
    nav->setProperty(kStartPointKey, point);
}

bool BackGesture::shouldBegin(const QPointF &translation, const QPointF &velocity)
{
    // Example: a translation of (30, 10) at 200 pt/s begins, and so does any leftward velocity,
    // since only the upper bound is checked; (30, 10) at 700 pt/s or (10, 30) at any speed does
    // not.
    return velocity.x() < kMaximumStartVelocity && std::abs(translation.x()) > std::abs(translation.y());
}

bool BackGesture::gestureRecognizerShouldBegin(NavigationController *nav, PanGestureRecognizer *recognizer)
{
    if (!hasTwoScreens(nav) || isSliding(nav) || nav->isTransitioning())
        return false;
    return shouldBegin(recognizer->translation(), recognizer->velocity());
}

bool BackGesture::isSliding(const NavigationController *nav)
{
    return nav && nav->property(kSlidingKey).toBool();
}

void BackGesture::panToBack(NavigationController *nav, PanGestureRecognizer *recognizer)
{
    if (!hasTwoScreens(nav))
        return;
    switch (recognizer->state()) {
    case PanGestureRecognizer::State::Possible:
        return;
    case PanGestureRecognizer::State::Began:
        // The start is the top view's current position, so a drag that begins while the view is
        // still offset continues from there instead of jumping back.
        setStartPanPoint(nav, topView(nav)->pos());
        willShowPreViewController(nav);
        return;
    case PanGestureRecognizer::State::Changed:
    case PanGestureRecognizer::State::Ended: {
        // A position left of the start is not followed.
        const qreal x = std::max<qreal>(0, startPanPoint(nav).x() + recognizer->translation().x());
        // Views are only laid out again when the rounded position changes.
        if (std::lround(x) != topView(nav)->x())
            layoutCurrentViewWithOffset(nav, QPointF(x, 0));
        if (recognizer->state() == PanGestureRecognizer::State::Changed)
            return;
        // This is read after the layout above, so it is the position at release.
        const int at = topView(nav)->x();
        // At offset 0 nothing needs to slide, so the previous view is simply taken away.
        if (at == 0)
            nav->removePreviousViewBeneathTop();
        else if (at < kReleaseDistance)
            hidePreViewController(nav);
        else
            showPreViewController(nav);
        return;
    }
    case PanGestureRecognizer::State::Cancelled:
        hidePreViewController(nav);
        return;
    }
}

void BackGesture::willShowPreViewController(NavigationController *nav)
{
    // Only a newly inserted previous view is placed, at the current offset, so that it does not
    // first appear at the unmoved frame.
    if (hasTwoScreens(nav) && nav->insertPreviousViewBeneathTop())
        layoutCurrentViewWithOffset(nav, QPointF(topView(nav)->x(), 0));
}

void BackGesture::showPreViewController(NavigationController *nav)
{
    if (!hasTwoScreens(nav))
        return;
    // Only the screen that was on top when the drag was released is remembered, so a push during
    // the slide is not popped by mistake.
    QPointer<ViewController> leaving = nav->topViewController();
    // Target W moves the top view off to the right and puts the previous view at W / 2 - W / 2 =
    // 0, exactly on the frame.
    slide(nav, nav->contentFrame().width(), [leaving](NavigationController *nav) {
        // Only the screen that was dragged away is popped.
        if (leaving && nav->topViewController() == leaving)
            nav->popViewControllerAnimated(false);
    });
}

void BackGesture::hidePreViewController(NavigationController *nav)
{
    if (!hasTwoScreens(nav))
        return;
    slide(nav, 0, [](NavigationController *nav) {
        // The stack is checked again because it may have changed while the animation ran.
        if (hasTwoScreens(nav))
            nav->removePreviousViewBeneathTop();
    });
}

void BackGesture::layoutCurrentViewWithOffset(NavigationController *nav, const QPointF &offset)
{
    if (!hasTwoScreens(nav))
        return;
    const qreal x = offset.x();
    topView(nav)->setGeometry(frameAt(nav, x));
    // Example: W 320 and x 100 put the top view at F + 100 and the previous view at F + 50 - 160 =
    // F - 110.
    previousView(nav)->setGeometry(frameAt(nav, x / 2 - nav->contentFrame().width() / 2.0));
}
