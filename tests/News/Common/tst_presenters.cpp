// The presenters of QXCommon (push items, login, registration), the push alias, the welcome guide,
// the tab badges and the rating prompt.
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "Common/WelcomeView.h"
#include "DesktopUrlRecorder.h"
#include "NamedScreen.h"
#include "PointerDrag.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePushClient.h"
#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TabBarItem.h"
#include "UI/Window.h"

#include <QTest>

#include <optional>

namespace {
// A screen the presenters reach by name; it records its input and its storyboard identity.
void registerNamed(const QString &storyboard, const QString &identifier)
{
    // The identifier is captured by value, so the factory still has it after registerNamed
    // returns.
    Storyboard::registerScreen(storyboard, identifier, [identifier] { return new NamedScreen(identifier); });
}

// Base item with aid "1024" and a title; given fields override these because insert replaces
// existing keys.
QVariantMap item(const QVariantMap &fields)
{
    QVariantMap item{{"aid", "1024"}, {"title", "英雄上线"}};
    item.insert(fields);
    return item;
}
} // namespace

// Each test starts from a fresh clock, data folder, fake keychain and push client, and a shown
// window whose root is a plain ViewController; log collects DebugLog lines.
class TestPresenters : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<Window> window;
    QStringList log;

    // Returns the topmost presented screen, looking through a navigation controller to its top;
    // the result is null when that screen is not a NamedScreen.
    NamedScreen *presentedTop()
    {
        ViewController *top = window->topPresentedViewController();
        auto *navigation = qobject_cast<NavigationController *>(top);
        return qobject_cast<NamedScreen *>(navigation ? navigation->topViewController() : top);
    }

    // Makes loginNav and registerNav build a QXNavigationController around a NamedScreen of the
    // same name; only loginIsShownOnTopOfAPresentedScreen calls it.
    static void registerNavigations()
    {
        for (const char *nav : {"loginNav", "registerNav"}) {
            const QString name = QString::fromLatin1(nav);
            Storyboard::registerScreen("Main", name,
                                       [name] { return new QXNavigationController(new NamedScreen(name)); });
        }
    }

private slots:
    // These are the screens presentNewsDetailViewControllerWithData reaches by item type; the
    // album is on "cos", the rest on "Main".
    void initTestCase()
    {
        registerNamed("cos", "CosDetailViewController");
        registerNamed("Main", "PicturePageViewController");
        registerNamed("Main", "VideoViewController");
        registerNamed("Main", "SpecialTableViewController");
        registerNamed("Main", "NewsDetailViewController");
    }

    void init()
    {
        clock.emplace();
        folder.emplace();
        // The fakes are installed before the window is built; cleanup() removes them with
        // Services::reset().
        Services::setKeychain(std::make_unique<FakeKeychain>());
        Services::setPush(std::make_unique<FakePushClient>());
        window.emplace();
        window->setRootViewController(new ViewController);
        window->show();
        log.clear();
        DebugLog::setSink([this](const QString &line) { log << line; });
    }

    // The clock runs 1000 ms after the window goes so pending work ends, then the shared user,
    // services and bundle version return to defaults so no test sees another's state.
    void cleanup()
    {
        DebugLog::setSink({});
        window.reset();
        clock->advance(1000);
        QXUser::resetSharedInstance();
        Services::reset();
        QXCommon::setBundleVersion(QString());
        folder.reset();
        clock.reset();
    }

    // closeButton is false only for the two album rows: the album gets no left bar button, every
    // other screen gets the close item. A missing or non-string type falls back to the detail
    // page, and a non-web url does not change the choice.
    void pushItemsOpenByType_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("cos1 album") << QVariantMap{{"type", "pic"}, {"typechild", "cos1"}}
                                    << "CosDetailViewController" << false;
        QTest::newRow("cos album") << QVariantMap{{"type", "pic"}, {"typechild", "cos"}}
                                   << "CosDetailViewController" << false;
        QTest::newRow("gif pictures")
            << QVariantMap{{"type", "pic"}, {"typechild", "gif"}} << "PicturePageViewController" << true;
        QTest::newRow("video") << QVariantMap{{"type", "video"}} << "VideoViewController" << true;
        QTest::newRow("special") << QVariantMap{{"type", "special"}} << "SpecialTableViewController" << true;
        QTest::newRow("news") << QVariantMap{{"type", "news"}} << "NewsDetailViewController" << true;
        QTest::newRow("missing type") << QVariantMap{} << "NewsDetailViewController" << true;
        QTest::newRow("type of a wrong kind")
            << QVariantMap{{"type", 5}} << "NewsDetailViewController" << true;
        QTest::newRow("url not a web link") << QVariantMap{{"type", "video"}, {"url", "javascript:alert(1)"}}
                                            << "VideoViewController" << true;
    }
    // A push item is shown in a QXNavigationController presented over the root, with the whole
    // merged item bound once; triggering close dismisses it, and 1000 ms later the root is the top
    // again.
    void pushItemsOpenByType()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, screen);
        QFETCH(bool, closeButton);
        const QVariantMap data = item(fields);
        QXCommon::presentNewsDetailViewControllerWithData(data);
        // 500 ms on the virtual clock lets the presentation finish before the screen is inspected.
        clock->advance(500);
        auto *navigation = qobject_cast<QXNavigationController *>(window->topPresentedViewController());
        QVERIFY(navigation);
        NamedScreen *top = presentedTop();
        QVERIFY(top);
        QCOMPARE(top->name, screen);
        QCOMPARE(top->bound, QList<QVariantMap>{data});
        QVERIFY(top->hidesBottomBarWhenPushed());
        BarButtonItem *close = top->navigationItem()->leftBarButtonItem();
        QCOMPARE(close != nullptr, closeButton);
        if (close) {
            QCOMPARE(close->title(), QString("关闭"));
            close->trigger();
            clock->advance(1000);
            QCOMPARE(window->topPresentedViewController(), window->rootViewController());
        }
    }

    void unregisteredScreenOpensNothing()
    {
        // A registration that makes no screen opens nothing (the screens of the account area are
        // registered in this library, so the unregistered case is seen only through the log text).
        for (const char *nav : {"loginNav", "registerNav"})
            Storyboard::registerScreen("Main", nav, [] { return nullptr; });
        // With factories that return nullptr, both calls return without presenting, so the root
        // stays on top.
        QXCommon::presentLoginViewController();
        QXCommon::presentRegisterViewControllerWithData({{"openid", "qq-1"}});
        clock->advance(500);
        QCOMPARE(window->topPresentedViewController(), window->rootViewController());
    }

    // Login is presented from the topmost presented screen (the article), not from the root, and
    // receives the given map as its only binding.
    void loginIsShownOnTopOfAPresentedScreen()
    {
        registerNavigations();
        QXCommon::presentNewsDetailViewControllerWithData(item({{"type", "news"}}));
        clock->advance(500);
        ViewController *article = window->topPresentedViewController();
        QXCommon::presentLoginViewControllerWithData({{"openid", "qq-1"}});
        clock->advance(500);
        QCOMPARE(article->presentedViewController(), window->topPresentedViewController());
        NamedScreen *login = presentedTop();
        QCOMPARE(login->name, QString("loginNav"));
        QCOMPARE(login->bound, (QList<QVariantMap>{QVariantMap{{"openid", "qq-1"}}}));

        // Without data nothing is bound.
        login->dismissViewControllerAnimated(false);
        // Wait for the dismissal to finish before presenting the next screen.
        clock->advance(500);
        QXCommon::presentRegisterViewController();
        clock->advance(500);
        QCOMPARE(presentedTop()->name, QString("registerNav"));
        QVERIFY(presentedTop()->bound.isEmpty());
    }

    // presentViewController gives any screen the close button, not only screens reached through
    // the router.
    void anyScreenGetsTheCloseButton()
    {
        auto *screen = new NamedScreen("any");
        QXCommon::presentViewController(screen);
        clock->advance(500);
        QCOMPARE(presentedTop(), screen);
        QCOMPARE(screen->navigationItem()->leftBarButtonItem()->title(), QString("关闭"));
    }

    // The alias is the user's uid paired with the type "uid"; adding and then removing records the
    // same pair in each list.
    void aliasIsTheSessionsUserId()
    {
        QXUser::sharedInstance()->setUid("12");
        QXCommon::addAlias();
        QXCommon::removeAlias();
        // The cast holds because init() installed a FakePushClient.
        auto *push = static_cast<FakePushClient *>(Services::push());
        QCOMPARE(push->aliases, (QList<QPair<QString, QString>>{{"12", "uid"}}));
        QCOMPARE(push->removedAliases, (QList<QPair<QString, QString>>{{"12", "uid"}}));
    }

    // index is the button tapped, with -1 for Esc; remembered means LastVersionKey holds the
    // bundle version afterwards, and storeOpened means exactly one URL, the store URL, was opened.
    void ratingPromptAnswers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<bool>("storeOpened");
        QTest::newRow("大方犒赏") << 0 << true << true;
        QTest::newRow("残忍拒绝") << 1 << true << false;
        QTest::newRow("下次我请") << 2 << false << false;
        // Esc only closes the prompt, as "下次我请".
        QTest::newRow("Esc") << -1 << false << false;
    }
    // The prompt must appear exactly kRatingPromptDelayMs after the call, not one millisecond
    // earlier.
    void ratingPromptAnswers()
    {
        QFETCH(int, index);
        QFETCH(bool, remembered);
        QFETCH(bool, storeOpened);
        DesktopUrlRecorder opened;
        QXCommon::setBundleVersion("100");
        QXCommon::showAddCommentToAppStoreAvertView();
        clock->advance(QXCommon::kRatingPromptDelayMs - 1);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        clock->advance(1);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QString("万水千山总是情，五星好评行不行？"));
        QCOMPARE(alert->message(), QString());
        QCOMPARE(alert->buttonTitles(), QStringList({"大方犒赏", "残忍拒绝", "下次我请"}));
        // For Esc the clock first moves by AlertView::kFadeMs before the key is sent through the
        // window.
        if (index < 0) {
            clock->advance(AlertView::kFadeMs);
            PointerDrag(window.operator->()).key(Qt::Key_Escape);
        } else {
            alert->tapButton(index);
        }
        clock->advance(1000);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QCOMPARE(opened.urls.size(), storeOpened ? 1 : 0);
        if (storeOpened)
            QCOMPARE(opened.urls.first(), QUrl(Settings::storeUrl()));

        // The next launch: asked again unless answered for this version.
        UserDefaults::resetStandard();
        // Only the first two answers store "100"; the third and Esc leave the key empty, so a new
        // launch asks again and is answered with the third button to close it.
        QCOMPARE(UserDefaults::standard().stringForKey("LastVersionKey"), remembered ? "100" : QString());
        QXCommon::showAddCommentToAppStoreAvertView();
        clock->advance(QXCommon::kRatingPromptDelayMs);
        QCOMPARE(AlertView::visibleAlerts().size(), remembered ? 0 : 1);
        if (!remembered)
            AlertView::visibleAlerts().first()->tapButton(2);

        // An update asks again.
        QXCommon::setBundleVersion("101");
        QXCommon::showAddCommentToAppStoreAvertView();
        clock->advance(QXCommon::kRatingPromptDelayMs);
        // WAIT_COMPARE waits until one alert is visible, since a new bundle version must ask even
        // after a remembered answer.
        WAIT_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView::visibleAlerts().first()->tapButton(2);
        clock->advance(1000);
    }

    // The guide fills the screen with pages side by side; its done button sits on the last page,
    // inset 100 px on each side. With 3 pages of width W, done.x is 2W + 100 and its width W -
    // 200.
    void welcomeGuideClosesFromItsLastPage()
    {
        QCoreApplication::setApplicationVersion("2.6.1");
        QXCommon::showWelcomeViewToView(window.operator->());
        auto *guide = window->findChild<WelcomeView *>();
        QVERIFY(guide);
        QVERIFY(guide->pageCount() >= 1);
        QCOMPARE(guide->geometry(), QRect(QPoint(0, 0), Window::screenSize()));
        QCOMPARE(guide->contentSize(), QSizeF(guide->pageCount() * guide->width(), guide->height()));
        const QRectF done = guide->contentFrame(guide->doneButton());
        QCOMPARE(done.x(), (guide->pageCount() - 1) * guide->width() + 100.0);
        QCOMPARE(done.width(), guide->width() - 200.0);
        QVERIFY(done.bottom() <= guide->height());
        guide->setContentOffset(QPointF((guide->pageCount() - 1) * guide->width(), 0));
        QTest::mouseClick(guide->doneButton(), Qt::LeftButton);
        // Done stores the application version under APPGuide, and the guide is then removed with a
        // deferred delete, so the posted events must be delivered before findChild stops finding
        // it.
        QCOMPARE(UserDefaults::standard().stringForKey("APPGuide"), QString("2.6.1"));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window->findChild<WelcomeView *>());
    }

    // The guide covers the window: the wheel (or the touchpad, or the arrow keys) turns its pages up
    // to the done button, and Esc closes it from any page.
    void welcomeGuideLeavesWithWheelAndEsc()
    {
        // One wheel notch down (-120) per page, with 500 ms for each page turn, reaches the last
        // page after pageCount - 1 notches; the done button is then clicked in window coordinates.
        QCoreApplication::setApplicationVersion("2.6.2");
        QXCommon::showWelcomeViewToView(window.operator->());
        QPointer<WelcomeView> guide = window->findChild<WelcomeView *>();
        QVERIFY(guide);
        PointerDrag pointer(window.operator->());
        const QPoint middle(window->width() / 2, window->height() / 3);
        for (int page = 1; page < guide->pageCount(); ++page) {
            pointer.wheel(middle, QPoint(0, -120));
            clock->advance(500);
        }
        QCOMPARE(guide->contentOffset().x(), (guide->pageCount() - 1) * qreal(guide->width()));
        QWidget *done = guide->doneButton();
        pointer.click(done->mapTo(window.operator->(), done->rect().center()));
        QCOMPARE(UserDefaults::standard().stringForKey("APPGuide"), QString("2.6.2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guide);

        // A new version for each pass, so each APPGuide check sees the value written by that pass
        // alone.
        QCoreApplication::setApplicationVersion("2.6.3");
        QXCommon::showWelcomeViewToView(window.operator->());
        guide = window->findChild<WelcomeView *>();
        // The Right key turns exactly one page, to an offset of one width, and Esc from there
        // still records the version.
        pointer.key(Qt::Key_Right);
        clock->advance(500);
        QCOMPARE(guide->contentOffset().x(), qreal(guide->width()));
        pointer.key(Qt::Key_Escape);
        QCOMPARE(UserDefaults::standard().stringForKey("APPGuide"), QString("2.6.3"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guide);
    }

    // Badges go to the tab at the given index; index 5 and -1 lie outside the tabs and must leave
    // tab 2's "3" in place, and the reset clears it to an empty string.
    void tabBadges()
    {
        window->setRootViewController(new QXTabBarViewController);
        auto *tabs = qobject_cast<QXTabBarViewController *>(window->rootViewController());
        QXCommon::setTabbarItemBadgeValue("3", 2);
        QXCommon::setTabbarItemBadgeValue("9", 5); // outside: nothing
        QXCommon::setTabbarItemBadgeValue("9", -1);
        QCOMPARE(tabs->viewControllers().at(2)->tabBarItem()->badgeValue(), QString("3"));
        QXCommon::resetTabbarItemBadgeValue();
        QCOMPARE(tabs->viewControllers().at(2)->tabBarItem()->badgeValue(), QString());
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed for the
// Q_OBJECT class in this file.
QTEST_MAIN(TestPresenters)
#include "tst_presenters.moc"
