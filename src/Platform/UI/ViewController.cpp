/*
 * Provides the base screen. It makes its view lazily through loadView() and watches it with an
 * event filter to report resizes and reparenting. It keeps a tree of parent and child screens and
 * forwards the will/did appear and disappear calls through a four-state machine to children whose
 * views lie inside its own. Presentation state lives on the root ancestor: presenting slides a
 * screen up over the window, and dismissing slides the top one down and deletes the whole
 * presented chain. Views can be lifted into an ancestor widget while still counting as inside
 * their old parent.
 */
#include "ViewController.h"

#include "Animation.h"
#include "Foundation/DebugLog.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Storyboard.h"
#include "TabBarController.h"
#include "TabBarItem.h"
#include "Window.h"

#include "Foundation/Scheduler.h"

#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {
// Duration in milliseconds of the present and dismiss slides.
constexpr int kPresentationMs = 400;
// Dynamic property holding a QPointer to the widget a lifted view came from.
const char kLiftedFrom[] = "_liftedFrom";

// Whether view lies inside container for the appearance calls: a lifted view counts as lying in the
// parent it was lifted from. Like QWidget::isAncestorOf, the walk stops at a window.
bool liesInside(const QWidget *container, const QWidget *view)
{
    if (!container)
        return false;
    // For a view lifted from A into holder H, the first step goes to A rather than H, so
    // liesInside(A, view) is true.
    for (const QWidget *widget = view; widget;) {
        const QWidget *home = ViewController::liftedFrom(widget);
        const QWidget *up = home ? home : (widget->isWindow() ? nullptr : widget->parentWidget());
        if (up == container)
            return true;
        widget = up;
    }
    return false;
}
} // namespace

ViewController::ViewController(QObject *parent) : QObject(parent) {}

ViewController::~ViewController()
{
    // Back pointers are cleared first so the children, deleted below, do not edit this list.
    for (ViewController *child : std::as_const(m_children))
        child->m_parent = nullptr;
    m_children.clear();
    // Owned screens (children and presented ones) go first, while their views still exist.
    const QObjectList owned = children();
    for (QObject *object : owned) {
        // Only screen children are deleted here; other QObject children go in the QObject
        // destructor.
        if (qobject_cast<ViewController *>(object)) {
            // Subclass parts of this screen are gone: their handlers must not hear the deletion.
            QObject::disconnect(object, nullptr, this, nullptr);
            delete object;
        }
    }
    if (m_parent)
        m_parent->m_children.removeAll(this);
    if (m_view) {
        // The filter is removed before the delete so the view's destruction events do not reach
        // this half-destroyed object.
        m_view->removeEventFilter(this);
        delete m_view.data();
    }
}

QWidget *ViewController::loadView()
{
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, Qt::white);
    view->setPalette(p);
    view->resize(Window::screenSize());
    return view;
}

QWidget *ViewController::view()
{
    if (!m_view) {
        // A loadView() that calls view() gets null and a warning instead of endless recursion.
        if (m_loadingView) {
            qCWarning(lcUI, "ViewController: view() called while the view is being made");
            return nullptr;
        }
        m_loadingView = true;
        QWidget *view = loadView();
        m_loadingView = false;
        // A null from loadView() falls back to an empty widget, so a made view is never null.
        if (!view)
            view = new QWidget;
        m_view = view;
        // The filter is installed before viewDidLoad(), so resizes made there already reach
        // viewDidLayoutSubviews().
        view->installEventFilter(this);
        viewDidLoad();
    }
    return m_view;
}

Window *ViewController::window() const
{
    return m_view ? qobject_cast<Window *>(m_view->window()) : nullptr;
}

bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        // A parent change can move the view into or out of the parent screen's view, so appearance
        // is checked again.
        if (event->type() == QEvent::Resize)
            viewDidLayoutSubviews();
        else if (event->type() == QEvent::ParentChange)
            updateAutomaticAppearance();
    }
    return QObject::eventFilter(watched, event);
}

QList<ViewController *> ViewController::childViewControllersForAppearance() const
{
    QList<ViewController *> result;
    if (!m_view)
        return result;
    for (ViewController *child : m_children) {
        // Children without a view, or whose view is outside this view, such as unselected tabs,
        // receive no appearance calls.
        if (child->m_view && liesInside(m_view, child->m_view))
            result << child;
    }
    return result;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    if (isAppearing) {
        // Repeated calls are ignored, so each will-callback fires once per transition.
        if (m_appearance == AppearanceState::Appearing || m_appearance == AppearanceState::Appeared)
            return;
        // The view is made before viewWillAppear() so the callback can use it.
        view();
        m_appearance = AppearanceState::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == AppearanceState::Disappearing || m_appearance == AppearanceState::Disappeared)
            return;
        m_appearance = AppearanceState::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    // Children are told after this screen's own will-callback: parents go first, in both
    // directions.
    const QList<ViewController *> children = childViewControllersForAppearance();
    for (ViewController *child : children)
        child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // The animated flag is the one given to the matching begin call.
    const bool animated = m_appearanceAnimated;
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(animated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(animated);
    } else {
        // An end without a begin in progress does nothing and is not forwarded.
        return;
    }
    const QList<ViewController *> children = childViewControllersForAppearance();
    for (ViewController *child : children)
        child->endAppearanceTransition();
    // The window's title follows the screen on top.
    if (auto *window = m_view ? qobject_cast<Window *>(m_view->window()) : nullptr)
        window->updateWindowTitle();
}

void ViewController::updateAutomaticAppearance()
{
    // Automatic appearance applies only to children of a parent that forwards appearance methods.
    if (!m_parent || !m_view || !m_parent->shouldAutomaticallyForwardAppearanceMethods())
        return;
    const AppearanceState parentState = m_parent->m_appearance;
    const bool inside = liesInside(m_parent->m_view, m_view);
    const bool parentOn =
        parentState == AppearanceState::Appearing || parentState == AppearanceState::Appeared;
    const bool on = m_appearance == AppearanceState::Appearing || m_appearance == AppearanceState::Appeared;
    // Example: a child whose view lands inside an appeared parent gets begin and end at once,
    // unanimated; under a parent still appearing it only begins, and the parent's own end finishes
    // it.
    if (inside && parentOn && !on) {
        beginAppearanceTransition(true, false);
        if (parentState == AppearanceState::Appeared)
            endAppearanceTransition();
    } else if (!inside && on) {
        // A view moved out while on screen goes through a full, unanimated disappearance.
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

void ViewController::addChildViewController(ViewController *child)
{
    // Null, self and a repeated add are ignored; a child of another parent is first removed from
    // it.
    if (!child || child == this || child->m_parent == this)
        return;
    if (child->m_parent)
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->m_parent = this;
    m_children.append(child);
    // The QObject parent makes this screen own and delete the child.
    child->setParent(this);
    child->updateAutomaticAppearance();
}

void ViewController::removeFromParentViewController()
{
    ViewController *parent = m_parent;
    if (!parent)
        return;
    parent->m_children.removeAll(this);
    m_parent = nullptr;
    // Ownership returns to the caller once the child leaves.
    setParent(nullptr);
    didMoveToParentViewController(nullptr);
}

ViewController *ViewController::rootAncestor() const
{
    auto *screen = const_cast<ViewController *>(this);
    while (screen->m_parent)
        screen = screen->m_parent;
    return screen;
}

void ViewController::liftView(QWidget *view, QWidget *holder)
{
    QWidget *home = view ? view->parentWidget() : nullptr;
    // The view must have a parent, must not be lifted already, and the holder must be an ancestor
    // of that parent.
    if (!home || !holder || liftedFrom(view) || !holder->isAncestorOf(home))
        return;
    // The position is mapped into holder coordinates so the view stays in place on screen.
    const QPoint at = home->mapTo(holder, view->pos());
    // Marked first: the parent change that follows must already see a lifted view.
    view->setProperty(kLiftedFrom, QVariant::fromValue(QPointer<QWidget>(home)));
    view->setParent(holder);
    view->move(at);
    view->show();
    view->raise();
}

void ViewController::landView(QWidget *view)
{
    QWidget *home = view ? liftedFrom(view) : nullptr;
    if (!home)
        return;
    // Global coordinates are used because the view's current parent is the holder, not home.
    const QPoint at = home->mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
    view->setParent(home);
    view->setProperty(kLiftedFrom, QVariant());
    view->move(at);
    view->show();
    view->raise();
}

QWidget *ViewController::liftedFrom(const QWidget *view)
{
    // If the home widget has been deleted, the QPointer is null and the view counts as not lifted.
    return view ? view->property(kLiftedFrom).value<QPointer<QWidget>>().data() : nullptr;
}

NavigationController *ViewController::navigationController() const
{
    // The search starts at the parent, so a NavigationController's own result is the enclosing
    // one.
    for (ViewController *screen = m_parent; screen; screen = screen->m_parent) {
        if (auto *navigation = qobject_cast<NavigationController *>(screen))
            return navigation;
    }
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *screen = m_parent; screen; screen = screen->m_parent) {
        if (auto *tabs = qobject_cast<TabBarController *>(screen))
            return tabs;
    }
    return nullptr;
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    navigationItem()->setTitle(title);
    if (m_tabBarItem)
        m_tabBarItem->setTitle(title);
    emit titleChanged();
    // The window title is updated only while this screen is on screen.
    if (auto *window = isOnScreen() && m_view ? qobject_cast<Window *>(m_view->window()) : nullptr)
        window->updateWindowTitle();
}

NavigationItem *ViewController::navigationItem()
{
    // The item is made lazily and starts with the current title.
    if (!m_navigationItem) {
        m_navigationItem = new NavigationItem(this);
        m_navigationItem->setTitle(m_title);
    }
    return m_navigationItem;
}

TabBarItem *ViewController::tabBarItem()
{
    if (!m_tabBarItem) {
        m_tabBarItem = new TabBarItem(this);
        m_tabBarItem->setTitle(m_title);
    }
    return m_tabBarItem;
}

ViewController *ViewController::presentedViewController() const
{
    // Any descendant answers for its root, where presentation state is kept.
    return rootAncestor()->m_presented;
}

ViewController *ViewController::presentingViewController() const
{
    return rootAncestor()->m_presenting;
}

void ViewController::presentViewController(ViewController *vc, bool animated, Completion completion)
{
    if (!vc)
        return;
    ViewController *presenter = rootAncestor();
    Window *window = presenter->window();
    // A running transition is finished first so the presented state below is settled.
    if (window)
        window->finishTransition();
    const char *problem = nullptr;
    if (!window)
        problem = "the presenting screen is not in a window";
    else if (presenter->m_presented)
        problem = "the presenting screen already presents a screen";
    else if (vc == presenter || vc->m_parent || vc->m_presenting || vc->isOnScreen())
        problem = "the screen is already shown elsewhere";
    if (problem) {
        qCWarning(lcUI, "ViewController: cannot present %s: %s", vc->metaObject()->className(), problem);
        // A rejected screen nobody owns is deleted later, so the call consumes it either way.
        if (!vc->parent() && vc != presenter && !vc->m_parent && !vc->m_presenting)
            vc->deleteLater();
        return;
    }

    presenter->m_presented = vc;
    vc->m_presenting = presenter;
    // The presenter owns the presented screen until dismissal deletes it.
    vc->setParent(presenter);
    QWidget *view = vc->view();
    window->addPresentedView(view);
    const bool onScreen = presenter->isOnScreen();
    const QRect full = window->rect();

    QPointer<ViewController> from = presenter;
    QPointer<ViewController> to = vc;
    // QPointers guard against either screen being deleted while the animation runs.
    auto finish = [from, to, completion](bool) {
        // The presenter's view is covered now; it is taken off screen so that it neither paints nor
        // takes input behind the presented screen.
        if (from && to && from->m_presented == to && from->m_view)
            from->m_view->hide();
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
        if (completion)
            completion();
    };
    // Appearance calls happen only when the presenter is actually on screen.
    if (onScreen) {
        presenter->beginAppearanceTransition(false, animated);
        vc->beginAppearanceTransition(true, animated);
    }
    if (animated && onScreen) {
        // The view starts one window height below and slides up to fill the window.
        view->setGeometry(full.translated(0, full.height()));
        window->setTransition(Animation::animate(kPresentationMs, 0, Animation::EaseInOut,
                                                 {Animation::geometry(view, full)}, finish));
    } else {
        view->setGeometry(full);
        finish(true);
    }
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion)
{
    ViewController *root = rootAncestor();
    if (Window *window = root->window())
        window->finishTransition();
    if (root->m_presented) {
        root->dismissPresented(animated, std::move(completion));
    } else if (root->m_presenting) {
        root->m_presenting->dismissPresented(animated, std::move(completion));
    } else if (completion) {
        // With nothing to dismiss, the completion still runs, but asynchronously.
        Scheduler::async(completion);
    }
}

void ViewController::dismissPresented(bool animated, Completion completion)
{
    QList<QPointer<ViewController>> chain;
    // If A presents B and B presents C, the chain is [B, C]: B hides at once and C slides away.
    for (ViewController *screen = m_presented; screen; screen = screen->m_presented)
        chain << screen;
    if (chain.isEmpty())
        return;
    QPointer<ViewController> top = chain.last();
    QPointer<ViewController> self = this;
    Window *window = top->window();
    const bool onScreen = top->isOnScreen();

    // The presenter's view, hidden after presenting, is shown again beneath the departing screen.
    if (m_view)
        m_view->show();
    for (int i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i]->m_view)
            chain[i]->m_view->hide();
    }
    if (onScreen) {
        top->beginAppearanceTransition(false, animated);
        beginAppearanceTransition(true, animated);
    }
    auto finish = [self, top, chain, completion](bool) {
        for (const auto &screen : chain) {
            if (screen && screen->m_view)
                screen->m_view->hide();
        }
        if (self)
            self->m_presented = nullptr;
        if (top)
            top->endAppearanceTransition();
        if (self)
            self->endAppearanceTransition();
        for (const auto &screen : chain) {
            if (screen) {
                screen->m_presenting = nullptr;
                screen->m_presented = nullptr;
                // deleteLater() lets the completion and any caller still on the stack finish
                // first.
                screen->deleteLater();
            }
        }
        if (completion)
            completion();
    };
    if (animated && onScreen && window && top->m_view) {
        const QRect full = window->rect();
        window->setTransition(Animation::animate(
            kPresentationMs, 0, Animation::EaseInOut,
            {Animation::geometry(top->m_view, full.translated(0, full.height()))}, finish));
    } else {
        finish(true);
    }
}

bool ViewController::performSegueWithIdentifier(const QString &identifier, QObject *sender)
{
    // The segue is resolved and performed by the storyboard with this screen as its source.
    return Storyboard::performSegue(this, identifier, sender);
}
