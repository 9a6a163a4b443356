// The app list: its rows from the build settings, a tap handing the row's store link to the link
// opener and leaving no row selected, a link the opener refuses changing nothing, and the bar styles and
// page view of its appearance.
#include "Account/AppsViewController.h"
#include "DesktopUrlRecorder.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Settings.h"
#include "Services/FakeAnalytics.h"
#include "Services/Services.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/StatusBar.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

#include <QTest>

#include <optional>

// Each test runs against a fresh data folder, analytics recorder and window, with the app list
// pushed onto a navigation stack above a plain root screen.
class TestAppList : public QObject
{
    Q_OBJECT

    std::optional<TestDataFolder> folder;
    // Optional members let init build a new window and data folder for each test, and let cleanup
    // destroy them in a chosen order.
    std::optional<Window> window;
    // These become null if the window's teardown deletes the controllers, instead of dangling.
    QPointer<NavigationController> navigation;
    QPointer<AppsViewController> apps;

    // Valid only after init has installed a FakeAnalytics, since the cast is unchecked.
    FakeAnalytics *analytics() { return static_cast<FakeAnalytics *>(Services::analytics()); }
    TableView *table() { return apps->tableView(); }
    // Clicks 40 pixels from the left at half the row height, which lands inside the row's cell;
    // the test fails if the row has no cell.
    void tapRow(int row)
    {
        TableViewCell *cell = table()->cellForRowAtIndexPath({0, row});
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(40, int(AppsViewController::kRowHeight / 2)));
    }

private slots:
    void init()
    {
        folder.emplace();
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        window.emplace();
        // The plain root controller under the list gives the pop in lightBarWhileShownDarkWhenLeft
        // a screen to return to.
        navigation = new NavigationController(new ViewController);
        window->setRootViewController(navigation);
        window->show();
        apps = qobject_cast<AppsViewController *>(Storyboard::instantiate("Main", "AppsViewController"));
        QVERIFY(apps);
        navigation->pushViewController(apps, false);
        // Waits until the fourth row (index 3) has a cell, so every test starts with all four rows
        // laid out.
        WAIT_VERIFY(apps->tableView()->cellForRowAtIndexPath({0, 3}));
    }

    void cleanup()
    {
        // Reverse of init's order: the window and its controllers go before the services they may
        // call, and the data folder goes last.
        window.reset();
        Services::reset();
        folder.reset();
    }

    void rowsShowTheFourApps()
    {
        QCOMPARE(apps->navigationItem()->title(), QString("应用推荐"));
        const QList<Settings::RecommendedApp> configured = Settings::recommendedApps();
        QCOMPARE(configured.size(), 4);
        // The application id (9) names no position of four entries: all four stay, in order.
        QCOMPARE(table()->numberOfSections(), 1);
        QCOMPARE(table()->numberOfRowsInSection(0), 4);
        QVERIFY(table()->tableFooterView()); // no separators below the last row
        const QStringList icons{"icon", "icon-1", "icon-2", "icon-3"};
        QList<QRgb> centres;
        for (int row = 0; row < 4; ++row) {
            // Each row's entry in the controller's data holds an icon name and a store link,
            // compared by position with the build settings.
            const QVariantMap entry = apps->data().value(row).toMap();
            QCOMPARE(entry.value("icon").toString(), icons.at(row));
            QCOMPARE(entry.value("url").toString(), configured.at(row).url);
            TableViewCell *cell = table()->cellForRowAtIndexPath({0, row});
            QVERIFY(cell);
            QCOMPARE(cell->reuseIdentifier(), QString("AppCell"));
            QCOMPARE(cell->textLabel()->text(), configured.at(row).name);
            QCOMPARE(cell->detailTextLabel()->text(), configured.at(row).desc);
            QCOMPARE(cell->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
            // The picture: its corners rounded off (transparent), its middle drawn.
            const QImage icon = cell->imageView()->pixmap().toImage();
            QCOMPARE(icon.deviceIndependentSize().toSize(),
                     QSize(AppsViewController::kIconSize, AppsViewController::kIconSize));
            // Both corners are fully transparent while a point near the top middle is opaque,
            // which an unrounded square picture would not give.
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon.pixel(icon.width() - 1, icon.height() - 1)), 0);
            QCOMPARE(qAlpha(icon.pixel(icon.width() / 2, 2)), 255);
            // Records a pixel on each icon's left side; the loop after this one requires all four
            // to differ, so no two rows share a picture.
            centres << icon.pixel(4, icon.height() / 2);
        }
        // Four different pictures.
        for (int i = 0; i < centres.size(); ++i)
            QCOMPARE(centres.count(centres.at(i)), 1);
    }

    void tapOpensTheRowsStoreLinkAndDeselects()
    {
        // The recorder collects the URLs handed to the desktop link opener while it exists.
        DesktopUrlRecorder desktop;
        tapRow(2);
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(Settings::recommendedApps().at(2).url)});
        QVERIFY(!table()->indexPathForSelectedRow());
        QVERIFY(!table()->cellForRowAtIndexPath({0, 2})->isSelected());
        // The link opens outside the app, so the list stays the top screen.
        QCOMPARE(navigation->topViewController(), apps.data());
    }

    void linkTheOpenerRefusesChangesNothing_data()
    {
        QTest::addColumn<QString>("url");
        // Each row is a link the tap must not open: empty, a local file, a script, and an http
        // link with no host.
        QTest::newRow("empty") << "";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("no host") << "http:///apps/3/";
    }
    void linkTheOpenerRefusesChangesNothing()
    {
        QFETCH(QString, url);
        DesktopUrlRecorder desktop({"http", "https", "file", "javascript", Settings::storeScheme()});
        // Replaces row 2's link in the controller's data before the tap, so the cell on screen is
        // unchanged and only the link the tap reads differs.
        QVariantMap entry = apps->data().value(2).toMap();
        entry.insert("url", url);
        apps->data()[2] = entry;
        tapRow(2);
        QVERIFY(desktop.urls.isEmpty());
        QVERIFY(!table()->indexPathForSelectedRow());
        QCOMPARE(table()->numberOfRowsInSection(0), 4);
        QCOMPARE(navigation->topViewController(), apps.data());
        // Nothing is presented either, so a refused link brings up no alert or other screen.
        QVERIFY(!navigation->presentedViewController());
    }

    void lightBarWhileShownDarkWhenLeft()
    {
        NavigationBar *bar = navigation->navigationBar();
        // While the list shows, the bar is light grey with a dark title, the status bar keeps its
        // default style, and the page is recorded as open.
        QCOMPARE(bar->barTintColor(), QColor(246, 246, 246));
        QCOMPARE(bar->titleColor(), QColor(40, 32, 73));
        QCOMPARE(StatusBar::style(), StatusBar::Default);
        QCOMPARE(analytics()->openPages, QStringList{"App推荐页"});

        navigation->popViewControllerAnimated(false);
        // Lets the events queued by the pop run before the bar's look is checked.
        QCoreApplication::processEvents();
        QCOMPARE(bar->barTintColor(), QColor(40, 32, 73));
        QCOMPARE(bar->titleColor(), QColor(Qt::white));
        QCOMPARE(StatusBar::style(), StatusBar::Light);
        // Leaving ends the page's record and leaves no page open.
        QCOMPARE(analytics()->ended, QStringList{"App推荐页"});
        QVERIFY(analytics()->openPages.isEmpty());
    }
};

QTEST_MAIN(TestAppList)
#include "tst_app_list.moc"
