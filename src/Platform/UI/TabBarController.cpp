/*
 * Shows one child screen at a time above a TabBar that loadView() builds. setViewControllers() and
 * setSelectedIndex() keep m_controllers and m_selected in step with the bar's items and selection.
 * Because automatic forwarding is off, they make the children's appearance calls themselves,
 * around the swap of views. showSelected() puts the selected view in the container and hides the
 * others. layout() gives it the area above the bar, or all of it while updateTabBarVisibility()
 * has hidden the bar.
 */
#include "TabBarController.h"

#include "NavigationController.h"
#include "TabBar.h"
#include "TabBarItem.h"
#include "Window.h"

#include <QWidget>

TabBarController::TabBarController(QObject *parent) : ViewController(parent) {}

QWidget *TabBarController::loadView()
{
    QWidget *container = ViewController::loadView(); // white, the size of the screen
    m_tabBar = new TabBar(container);
    m_tabBar->setGeometry(0, container->height() - TabBar::kHeight, container->width(), TabBar::kHeight);
    connect(m_tabBar, &TabBar::itemTapped, this, [this](int index) {
        setSelectedIndex(index);
        // The signal is sent only when the tapped index is now the selected one. A tap on the tab
        // that is already selected sends it too.
        if (ViewController *selected = selectedViewController(); selected && index == m_selected)
            emit didSelectViewController(selected);
    });
    QList<TabBarItem *> items;
    for (ViewController *vc : std::as_const(m_controllers))
        items << vc->tabBarItem();
    m_tabBar->setItems(items);
    m_tabBar->setSelectedIndex(m_selected);
    // Only the selected screen's view is placed in the container here; the others are placed by
    // showSelected() once they are selected.
    if (ViewController *selected = selectedViewController()) {
        QWidget *view = selected->view();
        view->setParent(container);
        view->show();
    }
    return container;
}

TabBar *TabBarController::tabBar()
{
    // Loads the view first, because the bar exists only after loadView().
    view();
    return m_tabBar;
}

ViewController *TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < m_controllers.size() ? m_controllers[m_selected] : nullptr;
}

QList<ViewController *> TabBarController::childViewControllersForAppearance() const
{
    if (ViewController *selected = selectedViewController())
        return {selected};
    return {};
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    ViewController *old = selectedViewController();
    // The outgoing screen is told it disappears, without animation, before the list changes.
    if (old && old->appearanceState() != AppearanceState::Disappeared) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    const QList<ViewController *> previous = m_controllers;
    m_controllers.clear();
    // Screens missing from the new list are detached and deleted later; screens that stay in it
    // are left alone.
    for (ViewController *vc : previous) {
        if (controllers.contains(vc))
            continue;
        vc->willMoveToParentViewController(nullptr);
        if (vc->isViewLoaded())
            vc->view()->hide();
        vc->removeFromParentViewController();
        vc->deleteLater();
    }
    for (ViewController *vc : controllers) {
        // Null entries and duplicates are skipped, so each screen appears once.
        if (!vc || m_controllers.contains(vc))
            continue;
        if (vc->parentViewController() != this) {
            addChildViewController(vc);
            vc->didMoveToParentViewController(this);
        }
        m_controllers << vc;
        // A screen kept from the previous list is already watched: one watch per screen.
        disconnect(vc, &QObject::destroyed, this, nullptr);
        connect(vc, &QObject::destroyed, this, [this, vc] {
            const qsizetype index = m_controllers.indexOf(vc);
            if (index < 0)
                return;
            m_controllers.removeAt(index);
            // When a removal leaves the selection past the end, it moves to the last screen, or to
            // -1 when none remain.
            if (m_selected >= m_controllers.size())
                m_selected = int(m_controllers.size()) - 1;
        });
    }
    // The first screen is selected whatever was selected before, even if that screen stays in the
    // list.
    m_selected = m_controllers.isEmpty() ? -1 : 0;
    if (m_tabBar) {
        QList<TabBarItem *> items;
        for (ViewController *vc : std::as_const(m_controllers))
            items << vc->tabBarItem();
        m_tabBar->setItems(items);
        m_tabBar->setSelectedIndex(m_selected);
    }
    showSelected();
    if (ViewController *selected = selectedViewController(); selected && isOnScreen()) {
        selected->beginAppearanceTransition(true, false);
        selected->endAppearanceTransition();
    }
}

void TabBarController::setSelectedViewController(ViewController *controller)
{
    setSelectedIndex(int(m_controllers.indexOf(controller)));
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_controllers.size() || index == m_selected)
        return;
    ViewController *from = selectedViewController();
    ViewController *to = m_controllers[index];
    m_selected = index;
    if (m_tabBar)
        m_tabBar->setSelectedIndex(index);
    // The begin calls come before the views change and the end calls come after. Off screen, no
    // appearance calls are made at all.
    const bool onScreen = isOnScreen();
    if (onScreen && from)
        from->beginAppearanceTransition(false, false);
    if (onScreen)
        to->beginAppearanceTransition(true, false);
    showSelected();
    if (from && from->isViewLoaded())
        from->view()->hide();
    if (onScreen && from)
        from->endAppearanceTransition();
    if (onScreen)
        to->endAppearanceTransition();
}

void TabBarController::showSelected()
{
    // Does nothing before the view loads, since loadView() places the selected view itself.
    if (!isViewLoaded())
        return;
    for (ViewController *vc : std::as_const(m_controllers)) {
        if (vc != selectedViewController() && vc->isViewLoaded())
            vc->view()->hide();
    }
    updateTabBarVisibility();
    if (ViewController *selected = selectedViewController()) {
        QWidget *view = selected->view();
        if (view->parentWidget() != this->view())
            view->setParent(this->view());
        layout();
        view->show();
    }
    m_tabBar->raise();
}

void TabBarController::updateTabBarVisibility()
{
    bool hidden = false;
    // Only a navigation controller in the selected slot can hide the bar, through
    // hidesBottomBar().
    if (auto *navigation = qobject_cast<NavigationController *>(selectedViewController()))
        hidden = navigation->hidesBottomBar();
    m_tabBarHidden = hidden;
    if (!m_tabBar)
        return;
    m_tabBar->setVisible(!hidden);
    layout();
}

void TabBarController::viewDidLayoutSubviews()
{
    layout();
}

void TabBarController::layout()
{
    if (!m_tabBar)
        return;
    QWidget *container = view();
    m_tabBar->setGeometry(0, container->height() - TabBar::kHeight, container->width(), TabBar::kHeight);
    // For example, a container 568 px tall puts the bar at y 519 and gives the screen 519 px of
    // height, or all 568 px while the bar is hidden.
    if (ViewController *selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->view()->setGeometry(0, 0, container->width(),
                                      container->height() - (m_tabBarHidden ? 0 : TabBar::kHeight));
}
