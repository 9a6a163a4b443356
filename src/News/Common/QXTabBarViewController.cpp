/*
 * Builds the root tab controller. For each entry of tabs(), in order, it wraps the storyboard
 * screen, or a titled placeholder, in a QXNavigationController that carries the tab's title and
 * icons. Once the view loads, it colours the bar and listens to the session's order and task
 * message counts. On every change of either count it recomputes the last tab's badge.
 */
#include "QXTabBarViewController.h"

#include "PlaceholderViewController.h"
#include "QXNavigationController.h"
#include "QXUser.h"

#include "UI/Storyboard.h"
#include "UI/TabBar.h"
#include "UI/TabBarItem.h"

#include <QIcon>

#include <limits>

namespace {
// This tints the selected tab; the bar itself is white.
const QColor kSelectedTint(237, 92, 41);
}

QList<QXTabBarViewController::Tab> QXTabBarViewController::tabs()
{
    return {
        {QStringLiteral("资讯"), QStringLiteral("NewsIndexViewController"), QStringLiteral("news")},
        {QStringLiteral("图集"), QStringLiteral("CosIndexViewController"), QStringLiteral("gallery")},
        {QStringLiteral("商城"), QStringLiteral("ShopViewController"), QStringLiteral("shop")},
        {QStringLiteral("更多"), QStringLiteral("MoreIndexViewController"), QStringLiteral("more")},
        {QStringLiteral("我的"), QStringLiteral("MineViewController"), QStringLiteral("mine")},
    };
}

QXTabBarViewController::QXTabBarViewController(QObject *parent) : TabBarController(parent)
{
    const QString storyboard = QStringLiteral("Main");
    QList<ViewController *> controllers;
    for (const Tab &tab : tabs()) {
        // A screen is instantiated only when the identifier is registered. An unregistered
        // identifier, or a null result, falls back to a placeholder titled with the tab.
        ViewController *screen = Storyboard::contains(storyboard, tab.identifier)
                                     ? Storyboard::instantiate(storyboard, tab.identifier)
                                     : nullptr;
        if (!screen)
            screen = new PlaceholderViewController(tab.title);
        auto *navigation = new QXNavigationController(screen);
        TabBarItem *item = navigation->tabBarItem();
        item->setTitle(tab.title);
        // For the icon "news", the images are ":/tabs/news.svg" and ":/tabs/news_selected.svg".
        item->setImage(QIcon(QStringLiteral(":/tabs/%1.svg").arg(tab.icon)));
        item->setSelectedImage(QIcon(QStringLiteral(":/tabs/%1_selected.svg").arg(tab.icon)));
        controllers << navigation;
    }
    setViewControllers(controllers);
}

void QXTabBarViewController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    QXUser *user = QXUser::sharedInstance();
    connect(user, &QXUser::newOrderMessageCountChanged, this, &QXTabBarViewController::updateBadge);
    connect(user, &QXUser::newTaskMessageCountChanged, this, &QXTabBarViewController::updateBadge);
    // Each tab's icons are drawn with their original rendering instead of the bar's tint.
    for (ViewController *controller : viewControllers())
        controller->tabBarItem()->setRenderingMode(TabBarItem::AlwaysOriginal);
    tabBar()->setBarTintColor(Qt::white);
    tabBar()->setTintColor(kSelectedTint);
}

void QXTabBarViewController::updateBadge()
{
    const QList<ViewController *> controllers = viewControllers();
    if (controllers.isEmpty())
        return;
    const QXUser *user = QXUser::sharedInstance();
    // Counts come from the services: a sum past the range stays at its end. Badges follow the
    // session: a signed-out reader sees none.
    qint64 count = 0;
    // Signed out, the count stays 0 and the badge is cleared. Signed in, 3 orders and 4 tasks give
    // "7". A sum past the qint64 range becomes its maximum when the task count is positive, and
    // its minimum otherwise.
    if (user->getIsLoged() &&
        __builtin_add_overflow(user->newOrderMessageCount(), user->newTaskMessageCount(), &count))
        count = user->newTaskMessageCount() > 0 ? std::numeric_limits<qint64>::max()
                                                : std::numeric_limits<qint64>::min();
    // The badge always goes on the last tab (我的), and an empty text removes it.
    controllers.last()->tabBarItem()->setBadgeValue(count != 0 ? QString::number(count) : QString());
}
