/*
 * Handles the window's keyboard commands as free functions over a Window; each one looks for
 * something on screen that can take the key and returns whether anything did. Escape and submit
 * actions are stored on widgets as dynamic properties holding a std::function, so any view can
 * register one without subclassing. escape() tries, in order, the overlay layer, escape actions,
 * and going back. Tab, scrolling, refresh and paging pick their target among widgets that
 * canBeSeen() accepts, mostly the largest one by area.
 */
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
#include "WebView.h"
#include "Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>

namespace {
const char kEscapeAction[] = "_escapeAction";
const char kSubmitAction[] = "_submitAction";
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
    // A custom view that is not a button has nothing to tap, so false lets the caller pop or
    // dismiss instead.
    if (item->customView())
        return false;
    item->trigger();
    return true;
}

// The alert or action sheet on top, when one is on screen.
ModalButtonPanel *panelOnTop(Window *window)
{
    QWidget *overlay = window->overlayLayer();
    if (!overlay->isVisible())
        return nullptr;
    const QList<ModalButtonPanel *> panels = overlay->findChildren<ModalButtonPanel *>();
    // The list is searched from its end. A queued panel is not on screen yet, so it is skipped.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if ((*it)->isShown() && !(*it)->isQueued())
            return *it;
    }
    return nullptr;
}

// Esc on the overlay layer: the topmost pop-up that can close (what lies above it, a HUD, cannot).
bool closeOverlay(Window *window)
{
    QWidget *overlay = window->overlayLayer();
    if (!overlay->isVisible())
        return false;
    const QObjectList children = overlay->children();
    // Walking children() backwards visits widgets from the top of the stack down. A shown widget
    // that is neither a panel nor a pop-up window is passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto *widget = qobject_cast<QWidget *>(*it);
        if (!widget || !widget->isVisible() || Animation::isFadedOut(widget))
            continue;
        if (auto *panel = qobject_cast<ModalButtonPanel *>(widget)) {
            if (!panel->isShown() || panel->isQueued())
                continue;
            // Esc only ever dismisses: a panel whose buttons all act waits for its answer.
            if (panel->dismissButtonIndex() >= 0)
                panel->tapButton(panel->dismissButtonIndex());
            // The key counts as taken even when there is no dismiss button, so Esc goes no further
            // than the panel.
            return true;
        }
        if (auto *popup = qobject_cast<OverlayWindow *>(widget); popup && popup->isShown()) {
            popup->dismiss();
            return true;
        }
    }
    return false;
}

bool runEscapeAction(Window *window)
{
    // Every widget in the window is checked, starting from the end of findChildren's list. The
    // first one with a callable action that can be seen runs that action.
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
    // Descends through navigation and tab containers to the screen actually showing, keeping the
    // innermost navigation stack. For example, tabs holding a stack of three screens leave nav as
    // that stack and screen as its top.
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
    // During a transition the key is still taken but nothing happens, so repeated Esc presses
    // cannot pop twice mid-animation.
    if (nav && nav->viewControllers().size() >= 2) {
        if (!nav->isTransitioning() && !tapLeftItem(nav->topViewController()))
            nav->popViewControllerAnimated(true);
        return true;
    }
    // The root screen has nothing to close, so Esc is not taken.
    if (!top || top == window->rootViewController())
        return false;
    // The innermost screen's left bar item, such as a close button, is tried first; dismissing the
    // presented screen is the fallback.
    if (!tapLeftItem(screen))
        top->dismissViewControllerAnimated(true);
    return true;
}
} // namespace

void KeyCommands::setEscapeAction(QWidget *view, std::function<void()> action)
{
    // An empty action stores an invalid QVariant, which removes the dynamic property, so the
    // widget stops taking Esc.
    if (view)
        view->setProperty(kEscapeAction,
                          action ? QVariant::fromValue(Action(std::move(action))) : QVariant());
}

bool KeyCommands::canBeSeen(const QWidget *widget)
{
    if (!widget || !widget->isVisible() || Animation::isFadedOut(widget))
        return false;
    const QWidget *window = widget->window();
    // The widget's frame in window coordinates; a widget lying wholly outside the window fails the
    // next test.
    const QRect frame(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!frame.intersects(window->rect()))
        return false;
    // The hit test is made at the centre of the visible part: a 100x100 widget at (-50,0) in a
    // larger window is tested at (24,49). A covering widget makes the hit fall outside this
    // widget's subtree.
    const QPoint centre = frame.intersected(window->rect()).center();
    const QWidget *hit = window->childAt(centre);
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

bool KeyCommands::escape(Window *window)
{
    // The short-circuit order sets the priority: a pop-up on top wins over a view's escape action,
    // which wins over going back.
    return window && (closeOverlay(window) || runEscapeAction(window) || goBack(window));
}

bool KeyCommands::confirm(Window *window)
{
    ModalButtonPanel *panel = window ? panelOnTop(window) : nullptr;
    if (!panel)
        return false;
    // With no default button the key is still taken, so Return cannot reach a field beneath the
    // alert.
    if (panel->defaultButtonIndex() >= 0)
        panel->tapButton(panel->defaultButtonIndex());
    return true;
}

void KeyCommands::setSubmitAction(QWidget *view, std::function<void()> action)
{
    if (view)
        view->setProperty(kSubmitAction,
                          action ? QVariant::fromValue(Action(std::move(action))) : QVariant());
}

bool KeyCommands::submit(Window *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!window || !focus || !window->isAncestorOf(focus))
        return false;
    // Walks from the focused widget up to, but not including, the window; the innermost view with
    // an action wins.
    for (QWidget *widget = focus; widget && widget != window; widget = widget->parentWidget()) {
        const QVariant action = widget->property(kSubmitAction);
        if (!action.isValid())
            continue;
        if (const Action run = action.value<Action>())
            run();
        return true;
    }
    return false;
}

bool KeyCommands::isField(const QWidget *widget)
{
    // Read-only editors do not count as fields, so they are not Tab stops.
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    const auto *plain = qobject_cast<const QPlainTextEdit *>(widget);
    return plain && !plain->isReadOnly();
}

QWidget *KeyCommands::layerOnTop(Window *window)
{
    if (!window)
        return nullptr;
    QWidget *overlay = window->overlayLayer();
    // Uses the same top-down walk as closeOverlay(), but any shown child counts here.
    if (overlay->isVisible()) {
        const QObjectList children = overlay->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto *widget = qobject_cast<QWidget *>(*it);
            if (widget && widget->isVisible() && !Animation::isFadedOut(widget))
                return widget;
        }
    }
    ViewController *top = window->topPresentedViewController();
    // When the top screen's view has not been loaded, the window itself is the layer.
    return top && top->isViewLoaded() ? top->view() : window;
}

bool KeyCommands::isFocusStop(const QWidget *widget, const Window *window)
{
    if (!widget || !widget->isEnabled() || !widget->isVisible() || Animation::isFadedOut(widget))
        return false;
    if (isField(widget))
        return widget->focusPolicy() & Qt::TabFocus;
    // A pop-up's buttons take no focus from a click, but Tab reaches them.
    return qobject_cast<const QAbstractButton *>(widget) && window &&
           window->overlayLayer()->isAncestorOf(widget);
}

bool KeyCommands::moveFocus(Window *window, bool forward)
{
    QWidget *layer = layerOnTop(window);
    if (!layer)
        return false;
    QList<QWidget *> stops;
    for (QWidget *widget : layer->findChildren<QWidget *>()) {
        // (A field of a form still sliding in counts: it gets the focus once in view.)
        if (isFocusStop(widget, window))
            stops << widget;
    }
    // In reading order: top to bottom, then left to right.
    const auto origin = [window](const QWidget *widget) { return widget->mapTo(window, QPoint(0, 0)); };
    // stable_sort keeps findChildren's order for widgets that share an origin.
    std::stable_sort(stops.begin(), stops.end(), [&origin](const QWidget *a, const QWidget *b) {
        const QPoint pa = origin(a);
        const QPoint pb = origin(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    // With nothing to reach, Tab over a pop-up goes nowhere (not to the screen beneath); a screen
    // leaves it to its content (a web page's links).
    if (stops.isEmpty())
        return layer->parentWidget() == window->overlayLayer();
    // When the focus is not on a stop, the window's focusInWaiting() is used as the current
    // position.
    qsizetype at = stops.indexOf(QApplication::focusWidget());
    if (at < 0)
        at = stops.indexOf(window->focusInWaiting());
    const qsizetype count = stops.size();
    // Wraps at both ends. With 3 stops, moving forward from index 2 gives (2+1)%3 = 0; moving
    // backward adds count-1, so index 0 gives (0+2)%3 = 2. With no current stop, forward starts at
    // the first stop and backward at the last.
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    stops.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool KeyCommands::scrollList(Window *window, int key, Qt::KeyboardModifiers modifiers)
{
    // Shift is allowed because Shift+Space scrolls up; any other modifier leaves the key to
    // others.
    if (!window || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // The largest vertical list or web page that can be seen: a page scrolls from the moment it shows,
    // before a click has given it the focus.
    QWidget *target = nullptr;
    const auto take = [&target](QWidget *view) {
        // The view with the larger area wins; on equal areas the first one found is kept.
        if (!target || view->width() * view->height() > target->width() * target->height())
            target = view;
    };
    for (ScrollView *view : window->findChildren<ScrollView *>()) {
        if (!view->isPagingEnabled() && view->isScrollEnabled() && view->canScrollVertically() &&
            canBeSeen(view))
            take(view);
    }
    for (WebView *page : window->findChildren<WebView *>()) {
        if (canBeSeen(page))
            take(page);
    }
    if (!target)
        return false;
    // A page keeps a line of the last one in view.
    const qreal page = std::max<qreal>(kLineStep, target->height() - kLineStep);
    qreal step = 0;
    int edge = 0; // -1 the top, 1 the bottom
    switch (key) {
    case Qt::Key_PageDown:
        step = page;
        break;
    case Qt::Key_Space:
        step = modifiers & Qt::ShiftModifier ? -page : page;
        break;
    case Qt::Key_PageUp:
        step = -page;
        break;
    case Qt::Key_Down:
        step = kLineStep;
        break;
    case Qt::Key_Up:
        step = -kLineStep;
        break;
    case Qt::Key_Home:
        edge = -1;
        break;
    case Qt::Key_End:
        edge = 1;
        break;
    default:
        return false;
    }
    if (auto *web = qobject_cast<WebView *>(target)) {
        if (edge != 0)
            web->scrollPageToEdge(edge > 0);
        else
            web->scrollPageBy(step);
        return true;
    }
    auto *list = static_cast<ScrollView *>(target);
    const qreal top = list->minimumContentOffset().y();
    // Kept no higher than top, so End on a list whose maximum offset lies above its minimum goes
    // to top.
    const qreal bottom = std::max(top, list->maximumContentOffset().y());
    const qreal y = list->contentOffset().y();
    // The list takes the step as the reader's scroll: a step down to (or at) its bottom loads more.
    const qreal to = edge < 0 ? top : edge > 0 ? bottom : y + step;
    // Only y changes; a line or page step is not clamped here.
    list->scrollByReader(QPointF(list->contentOffset().x(), to));
    return true;
}

bool KeyCommands::refresh(Window *window)
{
    if (!window)
        return false;
    ScrollView *list = nullptr;
    for (ScrollView *view : window->findChildren<ScrollView *>()) {
        if (!view->isRefreshable() || !canBeSeen(view))
            continue;
        if (!list || view->width() * view->height() > list->width() * list->height())
            list = view;
    }
    // When a refreshable list can be seen, it alone decides the result; web pages are not tried
    // even if requestRefresh() returns false.
    if (list)
        return list->requestRefresh();
    // A web page that could not be loaded is loaded again.
    for (WebView *page : window->findChildren<WebView *>()) {
        if (canBeSeen(page) && page->retryFailedLoad())
            return true;
    }
    return false;
}

bool KeyCommands::turnPage(Window *window, int key)
{
    if (!window)
        return false;
    const bool horizontalKey = key == Qt::Key_Left || key == Qt::Key_Right;
    if (!horizontalKey && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // Left and Up go back one page; Right and Down go forward.
    const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1;
    ScrollView *pager = nullptr;
    for (ScrollView *view : window->findChildren<ScrollView *>()) {
        // A pager qualifies only if its paging direction matches the key and it can scroll that
        // way, so Up on a horizontal pager finds none.
        if (!view->isPagingEnabled() || !view->isScrollEnabled() ||
            view->pagesHorizontally() != horizontalKey ||
            !(horizontalKey ? view->canScrollHorizontally() : view->canScrollVertically()) ||
            !canBeSeen(view))
            continue;
        if (!pager || view->width() * view->height() > pager->width() * pager->height())
            pager = view;
    }
    // The result of flipPage() is returned as whether the key was taken.
    return pager && pager->flipPage(step);
}
