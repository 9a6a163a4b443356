#include "KeyCommands.h"

#include "Animation.h"
#include "BarButtonItem.h"
#include "ModalButtonPanel.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "OverlayWindow.h"
#include "ScrollView.h"
#include "TabBarController.h"
#include "ViewController.h"
#include "Window.h"

#include <QAbstractButton>
#include <QVariant>

namespace {
const char kEscapeAction[] = "_escapeAction";
using Action = std::function<void()>;

// Runs the left bar item of the screen as a tap would; false when it has none that is enabled.
bool tapLeftItem(ViewController *screen)
{
    BarButtonItem *item = screen ? screen->navigationItem()->leftBarButtonItem() : nullptr;
    if (!item || !item->isEnabled())
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(item->customView())) {
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
    if (item->customView())
        return false;
    item->trigger();
    return true;
}

bool closeOverlay(Window *window)
{
    QWidget *overlay = window->overlayLayer();
    if (!overlay->isVisible())
        return false;
    const QList<ModalButtonPanel *> panels = overlay->findChildren<ModalButtonPanel *>();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        ModalButtonPanel *panel = *it;
        if (!panel->isShown() || panel->isQueued())
            continue;
        if (panel->cancelButtonIndex() >= 0)
            panel->tapButton(panel->cancelButtonIndex());
        return true; // a panel without a cancel button waits for its answer
    }
    const QList<OverlayWindow *> popups = overlay->findChildren<OverlayWindow *>();
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if ((*it)->isShown()) {
            (*it)->hide();
            return true;
        }
    }
    return false;
}

bool runEscapeAction(Window *window)
{
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        const QVariant action = (*it)->property(kEscapeAction);
        if (!action.isValid() || !KeyCommands::canBeSeen(*it))
            continue;
        const Action run = action.value<Action>();
        if (run) {
            run();
            return true;
        }
    }
    return false;
}

bool goBack(Window *window)
{
    ViewController *top = window->topPresentedViewController();
    ViewController *screen = top;
    NavigationController *nav = nullptr;
    while (screen) {
        if (auto *stack = qobject_cast<NavigationController *>(screen)) {
            nav = stack;
            screen = stack->topViewController();
        } else if (auto *tabs = qobject_cast<TabBarController *>(screen)) {
            screen = tabs->selectedViewController();
        } else {
            break;
        }
    }
    if (nav && nav->viewControllers().size() >= 2) {
        if (!nav->isTransitioning() && !tapLeftItem(nav->topViewController()))
            nav->popViewControllerAnimated(true);
        return true;
    }
    if (!top || top == window->rootViewController())
        return false;
    if (!tapLeftItem(screen))
        top->dismissViewControllerAnimated(true);
    return true;
}
} // namespace

void KeyCommands::setEscapeAction(QWidget *view, std::function<void()> action)
{
    if (view)
        view->setProperty(kEscapeAction,
                          action ? QVariant::fromValue(Action(std::move(action))) : QVariant());
}

bool KeyCommands::canBeSeen(const QWidget *widget)
{
    if (!widget || !widget->isVisible() || Animation::isFadedOut(widget))
        return false;
    const QWidget *window = widget->window();
    const QRect frame(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!frame.intersects(window->rect()))
        return false;
    const QPoint centre = frame.intersected(window->rect()).center();
    const QWidget *hit = window->childAt(centre);
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

bool KeyCommands::escape(Window *window)
{
    return window && (closeOverlay(window) || runEscapeAction(window) || goBack(window));
}

bool KeyCommands::turnPage(Window *window, int key)
{
    if (!window)
        return false;
    const bool horizontalKey = key == Qt::Key_Left || key == Qt::Key_Right;
    if (!horizontalKey && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
    ScrollView *pager = nullptr;
    for (ScrollView *view : window->findChildren<ScrollView *>()) {
        if (!view->isPagingEnabled() || !view->isScrollEnabled() ||
            view->pagesHorizontally() != horizontalKey ||
            !(horizontalKey ? view->canScrollHorizontally() : view->canScrollVertically()) ||
            !canBeSeen(view))
            continue;
        if (!pager || view->width() * view->height() > pager->width() * pager->height())
            pager = view;
    }
    return pager && pager->flipPage(step);
}
