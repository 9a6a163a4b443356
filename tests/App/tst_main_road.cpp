// A reader's main road against the stand-in portal, from the launch on: the news tab shows the
// portal's channels, the first channel lists its rows, a tap on an article row opens the article page
// (the page renders, the count shows), a leftward swipe brings the comments, and a comment written on
// the article page reaches the comment service.
#include "Account/ShopViewController.h"
#include "AppDelegate.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsDetailViewController.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsListViewController.h"
#include "Articles/PopInputView.h"
#include "Articles/ReadNewsManager.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/NewsRouter.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/PropertyList.h"
#include "Foundation/Scheduler.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePushClient.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/TabBar.h"
#include "UI/TableView.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QTest>

using ScreenTestHelpers::inFlight;

class TestMainRoad : public QObject
{
    Q_OBJECT
private slots:
    void readerOpensAnArticleAndComments()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        Services::setPush(std::make_unique<FakePushClient>());
        Services::setSocial(std::make_unique<FakeSocialClient>());
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        Services::setKeychain(std::make_unique<FakeKeychain>());
        QXUser::resetSharedInstance();
        {
            AppDelegate app;
            QVERIFY(app.didFinishLaunching());
            clock.advance(1000);
            auto *tabs = qobject_cast<QXTabBarViewController *>(app.window()->rootViewController());
            QVERIFY(tabs);
            auto *nav = qobject_cast<NavigationController *>(tabs->selectedViewController());
            QVERIFY(nav);
            auto *index = qobject_cast<NewsIndexViewController *>(nav->viewControllers().value(0));
            QVERIFY(index);

            // The reader's channels (on a first start the fixed and the subscribed-by-default ones),
            // and the first channel's rows.
            WAIT_VERIFY(index->newsListViewControllerArray().size() == 5);
            auto *list = qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().first());
            QVERIFY(list);
            clock.advance(HTTPTableViewController::kPullDelayMs);
            WAIT_VERIFY(!list->list().isEmpty() && inFlight() == 0);
            QCOMPARE(list->tableView()->numberOfRowsInSection(0), list->list().size());

            // A pull asks the portal again: no stored copy answers a request that can reach it.
            const QString channelPath = QUrl(list->originUrl()).path();
            const qsizetype asked = portal->requests(Portal::Service::Api, channelPath).size();
            PullToRefresh::triggerPullToRefresh(list->tableView());
            clock.advance(HTTPTableViewController::kPullDelayMs);
            WAIT_VERIFY(portal->requests(Portal::Service::Api, channelPath).size() > asked &&
                        inFlight() == 0);
            QVERIFY(!list->list().isEmpty());

            // The wheel down past the end of the first channel's list keeps the reader on that channel.
            PointerDrag pointer(app.window());
            const QPoint middle = list->tableView()->mapTo(app.window(), list->tableView()->rect().center());
            for (int notch = 0; notch < 60; ++notch) {
                pointer.wheel(middle, QPoint(0, -120));
                clock.advance(50);
            }
            clock.advance(1000);
            WAIT_VERIFY(inFlight() == 0);
            QCOMPARE(index->indexOfPageOnScreen(), 0);
            QCOMPARE(index->currentIndex(), 0);

            // The window keeps its native window and its place when the first web page opens.
            Window *window = app.window();
            const WId windowId = window->winId();
            const QPoint windowPlace = window->pos();
            const QSize windowSize = window->size();

            // A tap on the first article row marks it read and opens the article page.
            int row = -1;
            for (int i = 0; i < list->list().size() && row < 0; ++i) {
                const NewsRouter::Route route =
                    NewsRouter::route(list->list().at(i).toMap(), NewsRouter::Variant::NewsList);
                if (route.identifier == QLatin1String("NewsDetailViewController"))
                    row = i;
            }
            QVERIFY(row >= 0);
            const QVariant aid = list->list().at(row).toMap().value("aid");
            list->didSelectRowAtIndexPath(list->tableView(), {0, row});
            clock.advance(1000);
            QCOMPARE(ReadNewsManager::manager()->statusOfAid(aid), 1);
            auto *page = qobject_cast<NewsDetailViewController *>(nav->topViewController());
            QVERIFY(page);
            QCOMPARE(page->aid(), NewsRouter::itemId(aid));
            WAIT_VERIFY(page->hasNewsData() && page->replyNumberButton() && inFlight() == 0);
            clock.advance(NewsDetailViewController::kCountRestyleMs);
            QVERIFY(page->replyNumberButton()->title().endsWith("条评论"));
            if (WebView::isEngineAvailable())
                WAIT_VERIFY(page->newsWebView()->title().contains(page->titleText().left(4)));
            QCOMPARE(window->winId(), windowId);
            QCOMPARE(window->pos(), windowPlace);
            QCOMPARE(window->size(), windowSize);

            // A leftward swipe brings the comments, then the comment screen.
            using S = NewsDetailViewController::PanState;
            page->handlePanGesture(S::Began, {300, 300});
            for (int x = 280; x >= 100; x -= 20)
                page->handlePanGesture(S::Changed, {qreal(x), 300});
            page->handlePanGesture(S::Ended, {100, 300});
            clock.advance(1000);
            auto *comments = qobject_cast<NewsCommentViewController *>(nav->topViewController());
            QVERIFY(comments);
            nav->popViewControllerAnimated(false);
            clock.advance(1000);
            QCOMPARE(nav->topViewController(), page);
            QCOMPARE(page->view()->x(), 0);

            // A comment written on the article page reaches the comment service.
            page->commentButton()->click();
            PopInputView *popup = nullptr;
            for (PopInputView *shown : JVPopWindow::sharedWindow()->findChildren<PopInputView *>())
                if (shown->isShown())
                    popup = shown;
            QVERIFY(popup);
            popup->contentTextView()->insertPlainText("这篇写得好");
            popup->sendButton()->click();
            WAIT_COMPARE(inFlight(), 0);
            const QList<Portal::Request> posts =
                portal->requests(Portal::Service::Comment, "/comment2/api/commentadd.ashx");
            QCOMPARE(posts.size(), 1);
            QCOMPARE(posts.at(0).formValue("content"), QStringLiteral("这篇写得好"));
            clock.advance(3000);
            WAIT_VERIFY(inFlight() == 0);
        }
        clock.advance(1000);
        QXUser::resetSharedInstance();
        Services::reset();
    }

    // A stored reader whose credential store answers only after a prompt (5 s on the clock): the
    // client starts at once, the first channel's list comes before the token, and the shop tab shows
    // the reader as not signed in. The token signs the reader in where the shop tab shows it, with no
    // sign-in refresh and no check-in; no request ever carries an empty token.
    void storedReaderSignedInWhenTheStoreAnswers()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        Services::setPush(std::make_unique<FakePushClient>());
        Services::setSocial(std::make_unique<FakeSocialClient>());
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        auto store = std::make_unique<FakeKeychain>();
        FakeKeychain *keychain = store.get();
        keychain->secrets.insert(QXUser::kTokenKey, QXUser::tokenEntry("12", "stored-t0ken"));
        constexpr qint64 kPromptMs = 5000;
        keychain->answerDelayMs = kPromptMs;
        Services::setKeychain(std::move(store));
        QXUser::resetSharedInstance();
        QVERIFY(PropertyList::writeFile(
            QXUser::archivePath(),
            QVariantMap{{"uid", "12"}, {"name", "剑圣"}, {"points", 77}, {"token", ""}}));
        {
            AppDelegate app;
            QVERIFY(app.didFinishLaunching());
            clock.advance(1000);
            auto *tabs = qobject_cast<QXTabBarViewController *>(app.window()->rootViewController());
            QVERIFY(tabs);
            auto *nav = qobject_cast<NavigationController *>(tabs->selectedViewController());
            auto *index = qobject_cast<NewsIndexViewController *>(nav->viewControllers().value(0));
            QVERIFY(index);
            WAIT_VERIFY(index->newsListViewControllerArray().size() == 5);
            auto *list = qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().first());
            clock.advance(HTTPTableViewController::kPullDelayMs);
            WAIT_VERIFY(!list->list().isEmpty() && inFlight() == 0);
            QXUser *user = QXUser::sharedInstance();
            QCOMPARE(user->name(), QString("剑圣"));
            QVERIFY(!user->getIsLoged());
            QCOMPARE(keychain->running, 1);

            // The shop tab, tapped on the bar.
            const int shopIndex = 2;
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->itemRect(shopIndex).center());
            clock.advance(1000);
            auto *shopNav = qobject_cast<NavigationController *>(tabs->selectedViewController());
            QVERIFY(shopNav);
            auto *shop = qobject_cast<ShopViewController *>(shopNav->topViewController());
            QVERIFY(shop);
            WAIT_VERIFY(inFlight() == 0);
            QVERIFY(shop->loginBtn()->isVisible());

            clock.advance(kPromptMs);
            WAIT_VERIFY(keychain->running == 0 && inFlight() == 0);
            QVERIFY(user->getIsLoged());
            QCOMPARE(user->token(), QString("stored-t0ken"));
            QVERIFY(!shop->loginBtn()->isVisible());
            // (The shop's own pull asked for the balance of the reader's id.)
            QCOMPARE(shop->pointslabel()->text(), QString("当前积分: %1积分").arg(user->points()));
            clock.advance(3000);
            WAIT_VERIFY(inFlight() == 0);
            // Neither before the token nor after it: no sign-in refresh of the counts, no check-in,
            // nothing that carries a token.
            for (const Portal::Request &request : portal->requests()) {
                const QString kind = request.queryValue("class");
                QVERIFY2(kind != "jifen" && kind != "umeng", qPrintable(kind));
                QVERIFY2(request.queryValue("token").isEmpty() && request.formValue("token").isEmpty(),
                         qPrintable(request.path));
            }
            QCOMPARE(keychain->calls, QStringList{"read " + QXUser::kTokenKey});
        }
        clock.advance(1000);
        QXUser::resetSharedInstance();
        Services::reset();
    }
};

int main(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestMainRoad test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_main_road.moc"
