/*
 * Manages a stack of view controllers shown one at a time under a NavigationBar. Push and pop
 * change m_stack at once, then transition() places the views and drives the appearance calls. When
 * animated and on screen it slides the views with a parallax, running the given after step, which
 * finishes adding or removing the child, once the slide ends. The interactive pop runs through
 * NavigationEdgeArea: edgePressed, edgeMoved and edgeReleased track a drag in m_pan and move the
 * top view and the one beneath by hand. It then animates to either end and endInteractivePop()
 * commits or undoes it. Every push and pop calls finishTransition() first, so a running slide or
 * drag settles before the stack changes.
 */
#include "NavigationController.h"

#include "Animation.h"
#include "Foundation/DebugLog.h"
#include "GestureArena.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "TabBarController.h"
#include "Window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace {
constexpr qreal kParallax = 0.3;      // how far the screen below moves, in widths
constexpr qreal kFlickVelocity = 500; // px/s to the right that finishes an interactive pop
constexpr int kDragThreshold = 5;
} // namespace

// The strip along the left edge that starts the interactive pop: a drag to the right. A press that
// turns into no drag reaches the view beneath as a normal click; a drag up, down or to the left is
// handed, with its press, to the view beneath (a list beneath scrolls). A press on content that
// handles its own drags goes straight to it.
class NavigationEdgeArea : public QWidget
{
public:
    NavigationEdgeArea(NavigationController *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Each press resets the strip's state and starts a new decision about where the gesture
        // goes.
        m_pressPos = event->position().toPoint();
        m_moved = false;
        m_forwardTarget = nullptr;
        m_forwarding = false;
        event->accept();
        // Content that handles its own drags (a web page's text selection) keeps them also along the
        // edge: the press and all that follows go to it, and Esc or the touchpad swipe go back.
        if (QWidget *beneath = targetBeneath(); GestureArena::ownDragsContentAt(beneath)) {
            m_forwardTarget = beneath;
            m_forwarding = true;
            forward(QEvent::MouseButtonPress, m_pressPos, event->timestamp(), event->button(),
                    event->buttons(), event->modifiers());
            return;
        }
        // The controller receives positions in the container's coordinates, since the strip is a
        // child of the container.
        m_owner->edgePressed(mapToParent(m_pressPos), qint64(event->timestamp()));
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        const QPoint pos = event->position().toPoint();
        if (m_forwarding) {
            forward(QEvent::MouseMove, pos, event->timestamp(), Qt::NoButton, event->buttons(),
                    event->modifiers());
            return;
        }
        const QPoint d = pos - m_pressPos;
        // The decision is made once per press, at the first move at least 5 px from the press in
        // straight-line distance.
        if (!m_moved && std::hypot(d.x(), d.y()) >= kDragThreshold) {
            m_moved = true;
            // A drag counts as a pop only when it goes further right than up or down: d = (6, 4)
            // pops, while (4, 6) or (−6, 0) is forwarded. Once the pan is active, nothing is
            // forwarded.
            if (!m_owner->m_pan.active && !(d.x() > std::abs(d.y()))) {
                // Not a pop: the press and the drag go to the view beneath.
                m_owner->m_pan = NavigationController::Pan();
                m_forwardTarget = targetBeneath();
                m_forwarding = true;
                // (Stamped with this move's time: the press itself has been seen already.)
                forward(QEvent::MouseButtonPress, m_pressPos, event->timestamp(), Qt::LeftButton,
                        Qt::LeftButton, event->modifiers());
                forward(QEvent::MouseMove, pos, event->timestamp(), Qt::NoButton, event->buttons(),
                        event->modifiers());
                return;
            }
        }
        // Moves below the threshold reach edgeMoved too, which ignores them until dx reaches
        // kDragThreshold.
        m_owner->edgeMoved(mapToParent(pos), qint64(event->timestamp()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_forwarding) {
            m_forwarding = false;
            forward(QEvent::MouseButtonRelease, event->position().toPoint(), event->timestamp(),
                    event->button(), event->buttons(), event->modifiers());
            m_forwardTarget = nullptr;
            return;
        }
        // Read before edgeReleased() resets the pan.
        const bool wasDrag = m_owner->m_pan.active;
        m_owner->edgeReleased(mapToParent(event->position().toPoint()), qint64(event->timestamp()));
        // A press that neither moved nor started a pop is replayed as a full click on the view
        // beneath, at the press position.
        if (!wasDrag && !m_moved) {
            m_forwardTarget = targetBeneath();
            forward(QEvent::MouseButtonPress, m_pressPos, event->timestamp(), event->button(),
                    event->button(), event->modifiers());
            forward(QEvent::MouseButtonRelease, m_pressPos, event->timestamp(), event->button(), Qt::NoButton,
                    event->modifiers());
            m_forwardTarget = nullptr;
        }
    }

private:
    QWidget *targetBeneath()
    {
        QWidget *top = window();
        // Made transparent for a moment so childAt() looks through the strip to the widget under
        // the press.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QWidget *target = top->childAt(mapTo(top, m_pressPos));
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        return target == this ? nullptr : target;
    }

    // Sends a mouse event at pos (in this strip's coordinates) to the view found beneath the press.
    void forward(QEvent::Type type, const QPoint &pos, quint64 timestamp, Qt::MouseButton button,
                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        QWidget *target = m_forwardTarget;
        if (!target)
            return;
        const QPointF global = mapToGlobal(QPointF(pos));
        // Positions go through global coordinates, so the target receives them in its own frame.
        QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, modifiers);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(target, &event);
    }

    NavigationController *m_owner;
    QPoint m_pressPos;
    bool m_moved = false;
    bool m_forwarding = false;
    QPointer<QWidget> m_forwardTarget;
};

NavigationController::NavigationController(ViewController *root, QObject *parent) : ViewController(parent)
{
    // The root becomes the first and bottom entry of the stack.
    if (root) {
        addChildViewController(root);
        m_stack.append(root);
        track(root);
        root->didMoveToParentViewController(this);
    }
}

NavigationController::~NavigationController()
{
    // A running slide is stopped first; its callbacks reach this controller only through
    // QPointers.
    if (m_transition)
        m_transition->stop();
    m_stack.clear();
}

void NavigationController::track(ViewController *vc)
{
    // When a stacked controller is destroyed elsewhere, it leaves the stack and the bar shows the
    // new top and previous items.
    connect(vc, &QObject::destroyed, this, [this, vc] {
        m_stack.removeAll(vc);
        if (isViewLoaded())
            updateBar();
    });
}

QWidget *NavigationController::loadView()
{
    QWidget *container = ViewController::loadView(); // white, the size of the screen
    m_bar = new NavigationBar(container);
    m_bar->setGeometry(0, 0, container->width(), NavigationBar::kTotalHeight);
    connect(m_bar, &NavigationBar::backButtonClicked, this, [this] { popViewControllerAnimated(true); });
    // A flip of extendsContentUnder() changes contentFrame(), so the screens are laid out again.
    connect(m_bar, &NavigationBar::contentExtentChanged, this, [this] {
        if (isViewLoaded())
            viewDidLayoutSubviews();
    });
    m_edgeArea = new NavigationEdgeArea(this, container);
    // Hidden until updateEdgeArea() finds a screen to pop.
    m_edgeArea->hide();
    // The view is not this controller's view yet: place the top screen by hand.
    if (ViewController *top = topViewController()) {
        QWidget *view = top->view();
        view->setParent(container);
        view->setGeometry(0, NavigationBar::kTotalHeight, container->width(),
                          container->height() - NavigationBar::kTotalHeight);
        view->show();
    }
    m_bar->setItems(topViewController() ? topViewController()->navigationItem() : nullptr,
                    previousViewController() ? previousViewController()->navigationItem() : nullptr);
    m_bar->setVisible(!m_barHidden);
    // Raised so that the top view, added to the container earlier, does not cover the bar.
    m_bar->raise();
    return container;
}

NavigationBar *NavigationController::navigationBar()
{
    // Loads the view on demand, since the bar is created in loadView().
    view();
    return m_bar;
}

ViewController *NavigationController::previousViewController() const
{
    // The entry just below the top; null with fewer than two screens.
    return m_stack.size() >= 2 ? m_stack[m_stack.size() - 2] : nullptr;
}

QRect NavigationController::contentFrame()
{
    QWidget *container = view();
    // Screens start at 0 when the bar is hidden or content reaches under it, otherwise below the
    // 64 px bar. The height never goes negative.
    const int top = m_barHidden || (m_bar && m_bar->extendsContentUnder()) ? 0 : NavigationBar::kTotalHeight;
    return QRect(0, top, container->width(), std::max(0, container->height() - top));
}

bool NavigationController::hidesBottomBar() const
{
    // Starts at 1, so the root's setting is ignored; any pushed screen that asks hides the bottom
    // bar for the whole stack.
    for (int i = 1; i < m_stack.size(); ++i) {
        if (m_stack[i]->hidesBottomBarWhenPushed())
            return true;
    }
    return false;
}

QList<ViewController *> NavigationController::childViewControllersForAppearance() const
{
    // Only the top screen is listed.
    if (ViewController *top = topViewController())
        return {top};
    return {};
}

bool NavigationController::isTransitioning() const
{
    // An interactive pop counts from the moment its drag becomes active, before any animation
    // runs.
    return m_transitionRunning || m_pan.active;
}

void NavigationController::finishTransition()
{
    if (m_transition)
        m_transition->stop();
    m_transition = nullptr;
    // An active drag is undone, not completed. The pan is reset even when it was only tracking.
    if (m_pan.active)
        endInteractivePop(false);
    m_pan = Pan();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // The bar shows or hides at once, and the screens are laid out to the new content frame.
    Q_UNUSED(animated)
    m_barHidden = hidden;
    if (!isViewLoaded())
        return;
    m_bar->setVisible(!hidden);
    viewDidLayoutSubviews();
}

void NavigationController::setInteractivePopEnabled(bool enabled)
{
    m_interactivePopEnabled = enabled;
    if (isViewLoaded())
        updateEdgeArea();
}

void NavigationController::setInteractivePopOverridden(bool overridden)
{
    m_interactivePopOverridden = overridden;
    if (isViewLoaded())
        updateEdgeArea();
}

InteractivePopGestureDelegate *NavigationController::interactivePopGestureDelegate() const
{
    return m_popGestureDelegateObject ? m_popGestureDelegate : nullptr;
}

void NavigationController::setInteractivePopGestureDelegate(InteractivePopGestureDelegate *delegate)
{
    // dynamic_cast finds the QObject side of the delegate; a delegate that is not a QObject is
    // stored as null.
    m_popGestureDelegateObject = dynamic_cast<QObject *>(delegate);
    m_popGestureDelegate = m_popGestureDelegateObject ? delegate : nullptr;
}

void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    ViewController *top = topViewController();
    ViewController *previous = previousViewController();
    m_bar->setItems(top ? top->navigationItem() : nullptr, previous ? previous->navigationItem() : nullptr);
}

void NavigationController::updateTabBar()
{
    if (TabBarController *tabs = tabBarController())
        tabs->updateTabBarVisibility();
}

void NavigationController::updateEdgeArea()
{
    if (!m_edgeArea)
        return;
    const QRect frame = contentFrame();
    m_edgeArea->setGeometry(0, frame.top(), kEdgeWidth, frame.height());
    // The strip shows only when a pop is possible and allowed and no slide runs. It stays up while
    // a drag is tracking, so the release still reaches it.
    const bool on =
        m_interactivePopEnabled && !m_interactivePopOverridden && m_stack.size() >= 2 && !m_transitionRunning;
    m_edgeArea->setVisible(on || m_pan.tracking);
    if (on)
        m_edgeArea->raise();
}

void NavigationController::placeTopView()
{
    if (!isViewLoaded())
        return;
    ViewController *top = topViewController();
    for (ViewController *vc : std::as_const(m_stack)) {
        // Other screens' views in this container are hidden, not removed; their controllers keep
        // them.
        if (vc != top && vc->isViewLoaded() && vc->view()->parentWidget() == view())
            vc->view()->hide();
    }
    if (top) {
        QWidget *topView = top->view();
        if (topView->parentWidget() != view())
            topView->setParent(view());
        topView->setGeometry(contentFrame());
        topView->show();
    }
    // The bar stays above the top view, and the strip's frame follows the content frame.
    m_bar->raise();
    updateEdgeArea();
}

void NavigationController::viewDidLayoutSubviews()
{
    if (!m_bar)
        return;
    QWidget *container = view();
    m_bar->setGeometry(0, 0, container->width(), NavigationBar::kTotalHeight);
    const QRect frame = contentFrame();
    // Views in motion keep their x; everything else takes the content frame.
    for (ViewController *vc : std::as_const(m_stack)) {
        if (!vc->isViewLoaded() || vc->view()->parentWidget() != container || vc->view()->isHidden())
            continue;
        QWidget *v = vc->view();
        // During a slide or drag, views keep their x, so a resize mid-gesture does not snap them
        // back.
        const int x = isTransitioning() ? v->x() : 0;
        v->setGeometry(x, frame.top(), frame.width(), frame.height());
    }
    updateEdgeArea();
}

void NavigationController::pushViewController(ViewController *vc, bool animated)
{
    if (!vc)
        return;
    finishTransition();
    // A controller already in the stack, this controller itself, or one with a parent or a
    // presenter is refused with a warning.
    if (m_stack.contains(vc) || vc == this || vc->parentViewController() || vc->presentingViewController()) {
        qCWarning(lcUI, "NavigationController: cannot push %s: it is already shown elsewhere",
                  vc->metaObject()->className());
        return;
    }
    ViewController *from = topViewController();
    addChildViewController(vc);
    m_stack.append(vc);
    track(vc);
    QPointer<NavigationController> self = this;
    QPointer<ViewController> pushed = vc;
    // didMoveToParentViewController() runs only once the transition ends, and only if both
    // controllers still exist.
    auto after = [self, pushed] {
        if (self && pushed)
            pushed->didMoveToParentViewController(self);
    };
    if (!from) {
        // The first screen becomes the root.
        placeTopView();
        updateBar();
        // With no earlier top there is nothing to slide. The appearance transition begins when on
        // screen or appearing, but ends here only when already on screen.
        if (isOnScreen() || appearanceState() == AppearanceState::Appearing) {
            vc->beginAppearanceTransition(true, false);
            if (isOnScreen())
                vc->endAppearanceTransition();
        }
        after();
        return;
    }
    transition(from, vc, animated, true, after);
}

ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    finishTransition();
    if (m_stack.size() < 2)
        return nullptr;
    // The stack shrinks before the slide, so topViewController() already names the screen below
    // during the animation.
    ViewController *top = m_stack.takeLast();
    ViewController *below = m_stack.last();
    top->willMoveToParentViewController(nullptr);
    QPointer<ViewController> popped = top;
    transition(top, below, animated, false, [popped] {
        if (popped) {
            popped->removeFromParentViewController();
            // The returned pointer stays valid only until the event loop deletes the popped
            // controller after the slide.
            popped->deleteLater();
        }
    });
    return top;
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    finishTransition();
    if (m_stack.size() < 2)
        return {};
    ViewController *top = m_stack.last();
    // Everything above the root is popped. The views in between are hidden at once; only the top
    // one slides.
    const QList<ViewController *> popped = m_stack.mid(1);
    m_stack = {m_stack.first()};
    QList<QPointer<ViewController>> guarded;
    for (ViewController *vc : popped) {
        vc->willMoveToParentViewController(nullptr);
        if (vc != top && vc->isViewLoaded())
            vc->view()->hide();
        guarded << vc;
    }
    transition(top, m_stack.first(), animated, false, [guarded] {
        for (const auto &vc : guarded) {
            if (vc) {
                vc->removeFromParentViewController();
                vc->deleteLater();
            }
        }
    });
    return popped;
}

void NavigationController::transition(ViewController *from, ViewController *to, bool animated, bool push,
                                      std::function<void()> after)
{
    updateTabBar(); // before the views are placed: it may change this view's height
    // Without a view nothing is placed, and after() runs at once.
    if (!isViewLoaded()) {
        after();
        return;
    }
    updateBar();
    QWidget *container = view();
    const QRect frame = contentFrame();
    QWidget *toView = to->view();
    QWidget *fromView = from->isViewLoaded() ? from->view() : nullptr;
    if (toView->parentWidget() != container)
        toView->setParent(container);
    toView->setGeometry(frame);
    toView->show();
    if (fromView) {
        // A push slides the new view over the old one; a pop reveals the screen beneath from under
        // the leaving one.
        if (push)
            toView->raise();
        else
            toView->stackUnder(fromView);
    }
    m_bar->raise();

    const bool onScreen = isOnScreen();
    if (!onScreen) {
        // Not on screen: the stack changes without appearance calls, except that a controller that is
        // appearing right now shows the new top screen.
        if (from->appearanceState() != AppearanceState::Disappeared) {
            // Off screen, a leaving controller that has not yet disappeared is taken through a
            // disappearance at once, unanimated.
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
        }
        if (appearanceState() == AppearanceState::Appearing)
            to->beginAppearanceTransition(true, false);
        if (fromView)
            fromView->hide();
        after();
        updateEdgeArea();
        return;
    }

    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    QPointer<NavigationController> self = this;
    QPointer<ViewController> leaving = from;
    QPointer<ViewController> entering = to;
    QPointer<QWidget> leavingView = fromView;
    // The screen that slides away (covered by a push, or popped) takes no clicks on its way: the rest of
    // a double click, or a late click, cannot make it act, or push, once it is no longer on top.
    const bool leavingTookClicks = fromView && !fromView->testAttribute(Qt::WA_TransparentForMouseEvents);
    // Clicks are enabled again only if they were enabled before. The leaving view is hidden and
    // both frames are reset to the content frame, since the leaving one was left offset. Then both
    // appearance transitions end and after() runs.
    auto finish = [self, leaving, entering, leavingView, leavingTookClicks, after](bool) {
        if (self)
            self->m_transitionRunning = false;
        if (leavingView) {
            if (leavingTookClicks)
                leavingView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            leavingView->hide();
            if (self)
                leavingView->setGeometry(self->contentFrame());
        }
        if (entering && entering->isViewLoaded() && self)
            entering->view()->setGeometry(self->contentFrame());
        if (leaving)
            leaving->endAppearanceTransition();
        if (entering)
            entering->endAppearanceTransition();
        after();
        if (self)
            self->updateEdgeArea();
    };
    // Without animation, or with no loaded leaving view, the finish step runs straight away.
    if (!animated || !fromView) {
        finish(true);
        return;
    }
    const int width = frame.width();
    // With a width of 375 and kParallax 0.3, the covered screen ends 112 px to the left and the
    // new one starts at x 375.
    const QRect left = frame.translated(-int(width * kParallax), 0);
    const QRect right = frame.translated(width, 0);
    QList<Animation::Target> targets;
    if (push) {
        toView->setGeometry(right);
        targets = {Animation::geometry(toView, frame), Animation::geometry(fromView, left)};
    } else {
        toView->setGeometry(left);
        targets = {Animation::geometry(fromView, right), Animation::geometry(toView, frame)};
    }
    // Set before updateEdgeArea(), so the strip hides for the slide.
    m_transitionRunning = true;
    if (leavingTookClicks)
        fromView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    updateEdgeArea();
    m_transition = Animation::animate(kTransitionMs, 0, Animation::EaseOut, targets, finish);
}

bool NavigationController::insertPreviousViewBeneathTop()
{
    ViewController *top = topViewController();
    ViewController *previous = previousViewController();
    // Returns false at the root or before the view is loaded, which leaves the drag unstarted.
    if (!previous || !isViewLoaded())
        return false;
    QWidget *container = view();
    QWidget *beneath = previous->view();
    if (beneath->parentWidget() != container)
        beneath->setParent(container);
    beneath->setGeometry(contentFrame());
    // The previous view is placed at the content frame, under the top view, so the slide reveals
    // it.
    if (top->isViewLoaded())
        beneath->stackUnder(top->view());
    beneath->show();
    return true;
}

void NavigationController::removePreviousViewBeneathTop()
{
    ViewController *previous = previousViewController();
    if (!previous || !previous->isViewLoaded())
        return;
    // Hidden and put back to the content frame, undoing the parallax offset.
    previous->view()->hide();
    if (isViewLoaded())
        previous->view()->setGeometry(contentFrame());
}

// Interactive pop ------------------------------------------------------------------------------------

void NavigationController::edgePressed(const QPoint &pos, qint64 time)
{
    // A press starts tracking only when a pop is possible and allowed and no slide runs.
    if (m_transitionRunning || m_stack.size() < 2 || !m_interactivePopEnabled || m_interactivePopOverridden)
        return;
    m_pan = Pan();
    m_pan.tracking = true;
    m_pan.startX = pos.x();
    m_pan.lastX = pos.x();
    m_pan.lastTime = time;
}

void NavigationController::edgeMoved(const QPoint &pos, qint64 time)
{
    if (!m_pan.tracking)
        return;
    const int dx = pos.x() - m_pan.startX;
    if (!m_pan.active) {
        // Nothing moves until the drag is 5 px right of the press; a drag to the left never starts
        // a pop.
        if (dx < kDragThreshold)
            return;
        InteractivePopGestureDelegate *delegate = interactivePopGestureDelegate();
        // Asked once per drag, at the moment the drag would begin.
        if (delegate && !delegate->gestureRecognizerShouldBegin()) {
            // Declined: this drag leaves the screens where they are.
            m_pan = Pan();
            return;
        }
        if (!insertPreviousViewBeneathTop())
            return;
        m_pan.active = true;
        // Both appearance transitions begin animated; endInteractivePop() ends them either way.
        topViewController()->beginAppearanceTransition(false, true);
        previousViewController()->beginAppearanceTransition(true, true);
    }
    // Velocity in px/s from the last two samples: 12 px in 8 ms gives 1500 px/s. Equal timestamps
    // keep the previous velocity.
    if (time > m_pan.lastTime)
        m_pan.velocity = (pos.x() - m_pan.lastX) * 1000.0 / qreal(time - m_pan.lastTime);
    m_pan.lastX = pos.x();
    m_pan.lastTime = time;
    layoutInteractive(dx);
}

void NavigationController::layoutInteractive(int x)
{
    const QRect frame = contentFrame();
    // The top view stays between the frame's left edge and fully off screen. The view beneath
    // moves 0.3 px per pixel: with a width of 375 it sits at −112 at x 0 and at 0 at x 375.
    x = std::clamp(x, 0, frame.width());
    topViewController()->view()->move(x, frame.top());
    previousViewController()->view()->move(int(-frame.width() * kParallax + x * kParallax), frame.top());
}

void NavigationController::edgeReleased(const QPoint &pos, qint64 time)
{
    if (!m_pan.tracking)
        return;
    if (!m_pan.active) {
        m_pan = Pan();
        return;
    }
    // The release point counts as one last move, updating position and velocity.
    edgeMoved(pos, time);
    const QRect frame = contentFrame();
    const int x = topViewController()->view()->x();
    // The pop completes past the halfway point, or on a rightward flick faster than 500 px/s once
    // moved at all. On a 375 px frame at x 100, it completes only with such a flick.
    const bool complete = x > frame.width() / 2 || (m_pan.velocity > kFlickVelocity && x > 0);
    const int remaining = complete ? frame.width() - x : x;
    // Duration scales with the distance left: completing from x 300 on a 375 px frame leaves 75
    // px, a fifth of kTransitionMs.
    const int duration = int(kTransitionMs * qreal(remaining) / std::max(1, frame.width()));
    QWidget *topView = topViewController()->view();
    QWidget *beneath = previousViewController()->view();
    const QRect left = frame.translated(-int(frame.width() * kParallax), 0);
    QList<Animation::Target> targets =
        complete ? QList<Animation::Target>{Animation::geometry(topView, frame.translated(frame.width(), 0)),
                                            Animation::geometry(beneath, frame)}
                 : QList<Animation::Target>{Animation::geometry(topView, frame),
                                            Animation::geometry(beneath, left)};
    // Tracking ends, but the pan stays active until endInteractivePop(), so isTransitioning()
    // stays true through the animation.
    m_pan.tracking = false;
    m_transitionRunning = true;
    QPointer<NavigationController> self = this;
    m_transition = Animation::animate(duration, 0, Animation::EaseOut, targets, [self, complete](bool) {
        if (self)
            self->endInteractivePop(complete);
    });
}

void NavigationController::endInteractivePop(bool complete)
{
    m_transitionRunning = false;
    const bool wasActive = m_pan.active;
    m_pan = Pan();
    // If the drag never became active, or the stack has changed meanwhile, only the strip is
    // refreshed.
    if (!wasActive || m_stack.size() < 2) {
        updateEdgeArea();
        return;
    }
    ViewController *top = topViewController();
    ViewController *previous = previousViewController();
    const QRect frame = contentFrame();
    if (complete) {
        // Committing follows a pop, but ends the appearance transitions begun in edgeMoved instead
        // of starting new ones.
        top->willMoveToParentViewController(nullptr);
        m_stack.removeLast();
        updateBar();
        updateTabBar();
        top->view()->hide();
        previous->view()->setGeometry(contentFrame());
        top->endAppearanceTransition();
        previous->endAppearanceTransition();
        top->removeFromParentViewController();
        top->deleteLater();
    } else {
        top->view()->setGeometry(frame);
        removePreviousViewBeneathTop();
        // Undoing begins the opposite appearance transitions before ending them, so each screen
        // ends where it started.
        previous->beginAppearanceTransition(false, true);
        top->beginAppearanceTransition(true, true);
        previous->endAppearanceTransition();
        top->endAppearanceTransition();
    }
    updateEdgeArea();
}
