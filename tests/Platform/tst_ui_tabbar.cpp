/*
 * Tests TabBarController with its TabBar. Covers badge drawing and clearing, appearance callbacks
 * when a tab is tapped, screens kept across setViewControllers calls, and tinting of tab images.
 * Screen writes every appearance callback to a shared log, so the order of the callbacks can be
 * compared. redPixels finds a drawn badge by counting strongly red pixels in a grabbed image of
 * the bar.
 */
#include "UI/NavigationController.h"
#include "UI/TabBar.h"
#include "UI/TabBarController.h"
#include "UI/TabBarItem.h"
#include "UI/Window.h"

#include <QTest>

namespace {
class Screen : public ViewController
{
public:
    // The name is the log prefix and also the title the tab shows.
    Screen(const QString &name, QStringList *log) : m_name(name), m_log(log) { setTitle(name); }
    void viewWillAppear(bool) override { *m_log << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ":didDisappear"; }
    // Counts the connections to this screen's destroyed signal, so a test can see whether the
    // controller connects to it again.
    int destroyedWatchers() const { return receivers(SIGNAL(destroyed(QObject *))); }

private:
    QString m_name;
    QStringList *m_log;
};

// Walks the area with both edges included (top to bottom, left to right). It counts pixels with
// red above 200 and green and blue below 100; a 10 x 10 area painted pure red gives 100.
int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 100 && c.blue() < 100)
                ++count;
        }
    }
    return count;
}
} // namespace

class TestTabBar : public QObject
{
    Q_OBJECT
private slots:
    void badgeSetAndCleared()
    {
        QStringList log;
        Window window;
        auto *tabs = new TabBarController;
        auto *mine = new Screen("我的", &log);
        tabs->setViewControllers({new Screen("资讯", &log), mine});
        window.setRootViewController(tabs);
        window.show();
        TabBar *bar = tabs->tabBar();
        // With no badge value, tab 1 has an empty badge rect and nothing red is drawn in it.
        QCOMPARE(bar->badgeRect(1), QRect());
        QCOMPARE(redPixels(bar->grab().toImage(), bar->itemRect(1)), 0);

        // Setting a value on the screen's own tabBarItem updates the bar without any call to the
        // controller.
        mine->tabBarItem()->setBadgeValue("5");
        const QRect badge = bar->badgeRect(1);
        QVERIFY(!badge.isEmpty());
        QVERIFY(bar->itemRect(1).contains(badge));
        // More than half of the badge rect must be red: a 20 x 16 badge needs over 160 red pixels.
        QVERIFY(redPixels(bar->grab().toImage(), badge) > badge.width() * badge.height() / 2);
        // Only the tab whose item has a value gets a badge.
        QCOMPARE(bar->badgeRect(0), QRect());

        // A wider count gives a wider badge that stays inside its tab.
        mine->tabBarItem()->setBadgeValue("128");
        QVERIFY(bar->badgeRect(1).width() > badge.width());
        QVERIFY(bar->itemRect(1).contains(bar->badgeRect(1)));

        // A null string clears the badge, and its red pixels go away.
        mine->tabBarItem()->setBadgeValue(QString());
        QCOMPARE(bar->badgeRect(1), QRect());
        QCOMPARE(redPixels(bar->grab().toImage(), bar->itemRect(1)), 0);
    }

    void keptScreensAreWatchedOnce()
    {
        QStringList log;
        TabBarController tabs;
        auto *kept = new Screen("资讯", &log);
        tabs.setViewControllers({kept});
        // Baseline taken after the first setViewControllers, so later calls must add no more
        // connections for the same screen.
        const int watchers = kept->destroyedWatchers();
        for (int i = 0; i < 3; ++i)
            tabs.setViewControllers({kept, new Screen("图集", &log)});
        QCOMPARE(kept->destroyedWatchers(), watchers);
        // Deleting the kept screen removes it from the controller, leaving only the last added
        // screen, with selection back at 0.
        delete kept;
        QCOMPARE(tabs.viewControllers().size(), 1);
        QCOMPARE(tabs.selectedIndex(), 0);
    }

    void tapSelectsInOrder()
    {
        QStringList log;
        Window window;
        auto *tabs = new TabBarController;
        auto *news = new Screen("News", &log);
        auto *mine = new Screen("Mine", &log);
        tabs->setViewControllers({new NavigationController(news), new NavigationController(mine)});
        window.setRootViewController(tabs);
        window.show();
        // On show, only the first tab's screen gets appearance callbacks.
        QCOMPARE(log, (QStringList{"News:willAppear", "News:didAppear"}));
        log.clear();
        ViewController *selected = nullptr;
        connect(tabs, &TabBarController::didSelectViewController, this,
                [&](ViewController *vc) { selected = vc; });
        TabBar *bar = tabs->tabBar();
        // Taps the centre of tab 1's rect, as a user would.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(1).center());
        QCOMPARE(tabs->selectedIndex(), 1);
        QCOMPARE(selected, tabs->viewControllers().at(1));
        // Both will-callbacks come before both did-callbacks. They reach the screens inside the
        // navigation controllers.
        QCOMPARE(log, (QStringList{"News:willDisappear", "Mine:willAppear", "News:didDisappear",
                                   "Mine:didAppear"}));
        QVERIFY(!news->view()->isVisible());
        QVERIFY(mine->view()->isVisible());
        // The screen finds its tab bar controller through the navigation controller that wraps it.
        QCOMPARE(mine->tabBarController(), tabs);

        // The selected tab again: nothing changes.
        log.clear();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(1).center());
        // Tapping the tab that is already selected fires no appearance callbacks.
        QCOMPARE(log, QStringList{});
    }

    void templateImagesAreTintedOriginalOnesNot()
    {
        QStringList log;
        Window window;
        auto *tabs = new TabBarController;
        auto *a = new Screen("A", &log);
        auto *b = new Screen("B", &log);
        // Both tabs get the same solid green picture; only b's rendering mode differs.
        QPixmap green(30, 30);
        green.fill(QColor(0, 200, 0));
        a->tabBarItem()->setImage(QIcon(green));
        b->tabBarItem()->setImage(QIcon(green));
        b->tabBarItem()->setRenderingMode(TabBarItem::AlwaysOriginal);
        tabs->setViewControllers({a, b});
        window.setRootViewController(tabs);
        window.show();
        TabBar *bar = tabs->tabBar();
        bar->setTintColor(QColor(237, 92, 41));
        const QImage image = bar->grab().toImage();
        // Tab 0 is selected and drawn as a template, so its centre takes the tint colour exactly.
        QCOMPARE(image.pixelColor(bar->imageRect(0).center()), QColor(237, 92, 41)); // selected, tinted
        // AlwaysOriginal keeps the picture's own green even though the bar has a tint.
        QCOMPARE(image.pixelColor(bar->imageRect(1).center()), QColor(0, 200, 0));   // as it is
        // A point near the bar's left edge shows the white background.
        QCOMPARE(image.pixelColor(QPoint(2, 20)), QColor(Qt::white));
    }
};

QTEST_MAIN(TestTabBar)
#include "tst_ui_tabbar.moc"
