#pragma once

#include "ViewController.h"

class TabBar;

// Screens side by side behind a tab bar at the bottom; a tap on a tab shows its screen. The selected
// screen's view fills the view above the tab bar (or the whole view while the tab bar is hidden, which
// a navigation stack asks for while it holds a screen that hides the bottom bar when pushed).
class TabBarController : public ViewController
{
    Q_OBJECT
public:
    explicit TabBarController(QObject *parent = nullptr);

    // Takes ownership of the screens; screens of the previous list that are not in the new one are
    // deleted. The first screen is selected.
    void setViewControllers(const QList<ViewController *> &controllers);
    QList<ViewController *> viewControllers() const { return m_controllers; }

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    void setSelectedViewController(ViewController *controller);

    TabBar *tabBar();
    bool isTabBarHidden() const { return m_tabBarHidden; }
    // Shows or hides the tab bar as the selected screen asks.
    void updateTabBarVisibility();

signals:
    // A tap on a tab selected this screen.
    void didSelectViewController(ViewController *controller);

protected:
    QWidget *loadView() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    QList<ViewController *> childViewControllersForAppearance() const override;

private:
    void layout();
    void showSelected();

    QList<ViewController *> m_controllers;
    int m_selected = -1;
    TabBar *m_tabBar = nullptr;
    bool m_tabBarHidden = false;
};
