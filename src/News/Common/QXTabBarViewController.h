#pragma once

#include "UI/TabBarController.h"

// The root screen: the five tabs 资讯, 图集, 商城, 更多 and 我的, each a QXNavigationController around the
// screen registered in the storyboard "Main" under the tab's identifier (a plain placeholder while a
// screen is not registered). The last tab's badge shows the sum of the session's new order and task
// message counts, or nothing when it is 0; it follows every change of either count once the view is
// loaded (the counts held before that are not shown).
class QXTabBarViewController : public TabBarController
{
    Q_OBJECT
public:
    struct Tab
    {
        QString title;
        QString identifier; // in the storyboard "Main"
        QString icon;       // resource name of the icon; "<icon>_selected" is the selected one
    };
    // The tabs in order.
    static QList<Tab> tabs();

    explicit QXTabBarViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;

private:
    void updateBadge();
};
