#pragma once

#include "InteractivePopGestureDelegate.h"
#include "ViewController.h"

#include <QPointer>
#include <QRect>

class Animation;
class NavigationBar;

// A stack of screens with a navigation bar. Pushing slides the new screen in from the right over the
// old one (which moves a third of the width to the left); popping slides it back out. A drag from the
// left edge (the first 20 px) pops interactively: the top screen follows the pointer and, on release,
// finishes the pop when it is past half the width or moving quickly to the right, else slides back.
//
// Screens' views lie below the bar (at y 64, or 0 while the bar is hidden or reaches over them, see
// NavigationBar::extendsContentUnder()) and fill the rest of the navigation controller's view. When the stack
// holds a screen above the root that hides the bottom bar when pushed, the tab bar of the surrounding tab bar
// controller is hidden until that screen is popped.
//
// A screen taken off the stack is deleted (deleteLater) once its transition has ended. A push or pop
// while a transition runs first ends that transition.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 350;
    static constexpr int kEdgeWidth = 20;

    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    // A push or pop during a running transition ends that transition first. While a transition
    // slides, the screen sliding away takes no clicks, so it cannot act or push once it is no longer on
    // top.
    void pushViewController(ViewController *vc, bool animated);
    // Returns the screen taken off (deleted later), or nullptr at the root.
    ViewController *popViewControllerAnimated(bool animated);
    QList<ViewController *> popToRootViewControllerAnimated(bool animated);

    QList<ViewController *> viewControllers() const { return m_stack; }
    ViewController *topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    // The screen below the top one, or nullptr.
    ViewController *previousViewController() const;

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    bool isInteractivePopEnabled() const { return m_interactivePopEnabled; }
    void setInteractivePopEnabled(bool enabled);
    // While a back gesture of the screens' own serves the whole view, the edge drag stands aside (the
    // enabled setting is kept for when it is given back).
    bool isInteractivePopOverridden() const { return m_interactivePopOverridden; }
    void setInteractivePopOverridden(bool overridden);
    // The screen asked whether an edge drag may begin (nullptr: always). Held weakly: it must be a
    // QObject, and a destroyed one counts as none.
    InteractivePopGestureDelegate *interactivePopGestureDelegate() const;
    void setInteractivePopGestureDelegate(InteractivePopGestureDelegate *delegate);
    bool isTransitioning() const;
    // Ends a running transition at once (its completion runs).
    void finishTransition();

    // The frame of a screen's view in this view.
    QRect contentFrame();
    // Whether a screen of the stack asks the tab bar to hide.
    bool hidesBottomBar() const;

    // For back gestures of the screens' own: puts the previous screen's view into this view directly
    // beneath the top screen's view (at its normal frame), and takes it away again. Both do nothing
    // (insert returns false) when the stack holds fewer than two screens. A gesture that completes pops
    // without animation; the pop takes the view beneath as it finds it.
    bool insertPreviousViewBeneathTop();
    void removePreviousViewBeneathTop();

protected:
    QWidget *loadView() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    QList<ViewController *> childViewControllersForAppearance() const override;

private:
    friend class NavigationEdgeArea;
    void transition(ViewController *from, ViewController *to, bool animated, bool push,
                    std::function<void()> after);
    void placeTopView();
    void updateBar();
    void updateTabBar();
    void updateEdgeArea();
    void track(ViewController *vc);

    // interactive pop
    void edgePressed(const QPoint &pos, qint64 time);
    void edgeMoved(const QPoint &pos, qint64 time);
    void edgeReleased(const QPoint &pos, qint64 time);
    void layoutInteractive(int x);
    void endInteractivePop(bool complete);

    QList<ViewController *> m_stack;
    NavigationBar *m_bar = nullptr;
    QWidget *m_edgeArea = nullptr;
    bool m_barHidden = false;
    bool m_interactivePopEnabled = true;
    bool m_interactivePopOverridden = false;
    InteractivePopGestureDelegate *m_popGestureDelegate = nullptr;
    QPointer<QObject> m_popGestureDelegateObject;
    QPointer<Animation> m_transition;
    bool m_transitionRunning = false;

    struct Pan
    {
        bool tracking = false;
        bool active = false;
        int startX = 0;
        int lastX = 0;
        qint64 lastTime = 0;
        qreal velocity = 0; // px per s
    } m_pan;
};
