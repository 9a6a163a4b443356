// The in-app web page screen (QXWebViewController on a WebView) against the stand-in portal's web
// pages: opening from a push item, the title pick-up, the failure text and the share sheet.
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/QXWebViewController.h"
#include "PageScript.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"

#include "Foundation/Settings.h"
#include "Services/FakeKeychain.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/KeyCommands.h"
#include "UI/Label.h"
#include "UI/NavigationItem.h"
#include "UI/ProgressHUD.h"
#include "UI/StatusBar.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <optional>

namespace {
// The web engine's first start can be slow on a loaded machine.
constexpr int kWaitMs = 30000;
} // namespace

// Each test slot gets a fresh data folder, portal, fake keychain, fake social client and shown
// window from init. Cleanup destroys the window while the portal and services still exist, so no
// screen outlives what it loads from.
class TestWebPageScreen : public QObject
{
    Q_OBJECT

    std::optional<TestDataFolder> folder;
    // These are held in std::optional so that init can build new ones for every slot and cleanup
    // can destroy them in a chosen order, instead of leaving them to live as long as the test
    // object.
    std::optional<PortalFixture> portal;
    std::optional<Window> window;

    // The top presented controller must be a navigation controller whose top controller is a
    // QXWebViewController. If either cast fails the result is nullptr, which the QTRY waits treat
    // as "not shown yet".
    QXWebViewController *presentedWebPage()
    {
        auto *navigation = qobject_cast<QXNavigationController *>(window->topPresentedViewController());
        return navigation ? qobject_cast<QXWebViewController *>(navigation->topViewController()) : nullptr;
    }
    // Prefixes the path with the web host that Settings names, so each test asks the same host the
    // app itself uses for web pages.
    QString pageUrl(const QString &path) { return Settings::host(Settings::Host::Web) + path; }
    // The texts of the screen that say that something failed and that can be seen.
    static QStringList failureMessages(QXWebViewController *screen)
    {
        QStringList shown;
        // Only visible labels and buttons under the screen's view count, so a hidden widget
        // carrying the same text does not add a second message.
        for (const QLabel *label : screen->view()->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains("失败"))
                shown << label->text();
        }
        for (const Button *button : screen->view()->findChildren<Button *>()) {
            if (button->isVisible() && button->currentTitle().contains("失败"))
                shown << button->currentTitle();
        }
        return shown;
    }

private slots:
    // The portal has to be running, and the fake keychain and social client installed, before the
    // window or any screen exists. That way every screen built later in the slot finds them
    // already in place.
    void init()
    {
        folder.emplace();
        portal.emplace();
        QVERIFY(portal->isRunning());
        Services::setKeychain(std::make_unique<FakeKeychain>());
        Services::setSocial(std::make_unique<FakeSocialClient>());
        window.emplace();
        window->setRootViewController(new ViewController);
        window->show();
    }
    // Teardown runs in the reverse order of init: window first, then portal, then services, then
    // the data folder.
    void cleanup()
    {
        window.reset();
        portal.reset();
        Services::reset();
        folder.reset();
    }

    void pushItemWithAWebLinkOpensTheWebPage()
    {
        // The push data carries its own title. The rest of this test checks that this title is
        // still shown after the page has loaded, and that the same title is what gets shared.
        QXCommon::presentNewsDetailViewControllerWithData(
            {{"url", pageUrl("/news/1001.html")}, {"type", "video"}, {"title", "英雄上线"}});
        QTRY_VERIFY_WITH_TIMEOUT(presentedWebPage(), kWaitMs);
        QXWebViewController *screen = presentedWebPage();
        QCOMPARE(screen->title(), QString("英雄上线"));
        QCOMPARE(screen->navigationItem()->rightBarButtonItem()->title(), QString("分享"));
        // The close button is waited for, not read at once as the share button is, because it may
        // only appear a little after presentation.
        QTRY_VERIFY_WITH_TIMEOUT(screen->navigationItem()->leftBarButtonItem(), kWaitMs);
        QCOMPARE(screen->navigationItem()->leftBarButtonItem()->title(), QString("关闭"));
        QCOMPARE(StatusBar::style(), StatusBar::Light);
        // Loading must finish and the progress HUD must go before the title is checked again. Only
        // after that point could the page's own title have replaced the given one.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->webView()->isLoading(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProgressHUD::HUDsForView(screen->view()).isEmpty(), kWaitMs);
        // The presenter's title stays.
        QCOMPARE(screen->title(), QString("英雄上线"));

        // Sharing: the platforms, then what each one gets.
        screen->navigationItem()->rightBarButtonItem()->trigger();
        // The static_cast holds because init installed a FakeSocialClient. Triggering share
        // records one request with the platform list and icon. Each finishShare then returns what
        // that platform received: qzone gets the title and url, wxsession the url, and sms a text
        // of title, space and address with an empty url.
        auto *social = static_cast<FakeSocialClient *>(Services::social());
        QCOMPARE(social->shares.size(), 1);
        QCOMPARE(social->shares.first().platforms, QXWebViewController::sharePlatforms());
        QCOMPARE(social->shares.first().content.image, QString("share-icon"));
        const QUrl page(pageUrl("/news/1001.html"));
        SocialClient::ShareContent qzone = social->finishShare("qzone");
        QCOMPARE(qzone.title, QString("英雄上线"));
        QCOMPARE(qzone.url, page);
        QCOMPARE(social->finishShare("wxsession").url, page);
        SocialClient::ShareContent sms = social->finishShare("sms");
        QCOMPARE(sms.text, "英雄上线 " + page.toString());
        QVERIFY(sms.url.isEmpty());

        // Close dismisses the whole presented navigation controller, so the window's top presented
        // controller becomes its root again.
        screen->navigationItem()->leftBarButtonItem()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window->topPresentedViewController(), window->rootViewController(),
                                  kWaitMs);
    }

    void pageWithoutATitleTakesThePagesOwn()
    {
        // Opened by address alone there is no share button, and the title starts empty. The test
        // waits until the title is filled in, then checks it equals the web view's own title.
        QXCommon::presentWebViewControllerWithURL(pageUrl("/news/1001.html"));
        QTRY_VERIFY_WITH_TIMEOUT(presentedWebPage(), kWaitMs);
        QXWebViewController *screen = presentedWebPage();
        QVERIFY(!screen->navigationItem()->rightBarButtonItem());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->title().isEmpty(), kWaitMs);
        QCOMPARE(screen->title(), screen->webView()->title());
    }

    // The list keys scroll a page as soon as it shows, without a click into it.
    void keysScrollThePageJustOpened()
    {
        // Writes 200 paragraphs so the document grows to more than eight view heights. That leaves
        // room for PageDown, End and Space each to move it.
        QString body;
        for (int i = 0; i < 200; ++i)
            body += QString("<p>第%1段</p>").arg(i);
        // A custom failure body is how the portal is made to serve this generated page at
        // /long.html.
        portal->portal().setFailure(
            "/long.html", Portal::Failure::custom(("<html><body>" + body + "</body></html>").toUtf8(),
                                                  "text/html; charset=utf-8"));
        QXCommon::presentWebViewControllerWithURL(pageUrl("/long.html"));
        QTRY_VERIFY_WITH_TIMEOUT(presentedWebPage(), kWaitMs);
        QXWebViewController *screen = presentedWebPage();
        WebView *web = screen->webView();
        // Reads the page's scroll offset through script, waiting up to kWaitMs for each answer.
        const auto scrollY = [web] { return pageNumber(web, "window.scrollY", kWaitMs); };
        QTRY_VERIFY_WITH_TIMEOUT(web->isVisible() && !web->isLoading(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            pageNumber(web, "document.documentElement.scrollHeight", kWaitMs) > 8 * web->height(), kWaitMs);
        QCOMPARE(scrollY(), 0.0);
        // Keys are sent to the window with no click on the page first. This shows the page handles
        // keys as soon as it is shown.
        PointerDrag keys(&*window);
        const auto press = [&keys](int key) { keys.key(key); };
        press(Qt::Key_PageDown);
        // PageDown must move by nearly one view height, with two line steps of overlap allowed.
        // For example, with a view 600 high and a line step of 40, any scrollY of 520 or more
        // passes.
        QTRY_VERIFY_WITH_TIMEOUT(scrollY() >= web->height() - 2 * KeyCommands::kLineStep, kWaitMs);
        press(Qt::Key_End);
        // End must go well past the first screens. Because the page is more than eight heights
        // tall, its bottom lies beyond five heights.
        QTRY_VERIFY_WITH_TIMEOUT(scrollY() > 5 * web->height(), kWaitMs);
        press(Qt::Key_Home);
        QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 0.0, kWaitMs);
        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(scrollY() > 0, kWaitMs);
    }

    // Listens on a free local port, keeps its number and closes it again. A load from that port is
    // then refused, with no remote host involved.
    void failedLoadHidesTheSpinnerAndSaysSo()
    {
        // A port that refuses connections.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QXCommon::presentWebViewControllerWithURL(QString("http://127.0.0.1:%1/page").arg(port));
        QTRY_VERIFY_WITH_TIMEOUT(presentedWebPage(), kWaitMs);
        QXWebViewController *screen = presentedWebPage();
        // The failure text is set first, then the spinner HUD is gone, and exactly one visible
        // message shows kLoadFailedText.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->webView()->failureText().isEmpty(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProgressHUD::HUDsForView(screen->view()).isEmpty(), kWaitMs);
        // One message says so, where the page would be.
        QCOMPARE(failureMessages(screen), QStringList{WebView::kLoadFailedText});
    }

    // A page that failed loads again once the portal answers: by F5, Ctrl+R (typed wherever the focus
    // is) or a click on the message.
    void failedPageLoadsAgain_data()
    {
        // Each row names one way to ask for the reload: F5, Ctrl+R, or a click.
        QTest::addColumn<QString>("how");
        QTest::newRow("F5") << "F5";
        QTest::newRow("Ctrl+R") << "Ctrl+R";
        QTest::newRow("click on the message") << "click";
    }
    void failedPageLoadsAgain()
    {
        QFETCH(QString, how);
        const QString path = "/news/1001.html";
        // The dropped connection makes the first load fail. Clearing it later lets the retry
        // succeed against the same path.
        portal->portal().setFailure(path, Portal::Failure::dropConnection());
        QXCommon::presentWebViewControllerWithURL(pageUrl(path));
        QTRY_VERIFY_WITH_TIMEOUT(presentedWebPage(), kWaitMs);
        QXWebViewController *screen = presentedWebPage();
        WebView *page = screen->webView();
        QTRY_VERIFY_WITH_TIMEOUT(!page->failureText().isEmpty(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProgressHUD::HUDsForView(screen->view()).isEmpty(), kWaitMs);
        QCOMPARE(failureMessages(screen), QStringList{WebView::kLoadFailedText});
        // Keeps the request count so the retry can be shown to cost exactly one more request.
        const qsizetype asked = portal->portal().requests(Portal::Service::Web, path).size();
        QVERIFY(asked >= 1);

        portal->portal().clearFailure(path);
        // The spy is created before the reload is triggered, so a loadFinished that arrives
        // quickly is not missed.
        QSignalSpy loaded(page, &WebView::loadFinished);
        // The screen has slid up: the message is what lies under the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(screen->isOnScreen(), kWaitMs);
        if (how == "click") {
            // The widget under the page's centre must be inside the web view, so the click lands
            // on the message and not on an overlay. On failure, the class name of what was hit is
            // reported.
            const QPoint centre = page->mapTo(&*window, page->rect().center());
            PointerDrag pointer(&*window);
            QWidget *hit = pointer.hit(centre);
            QVERIFY2(hit && page->isAncestorOf(hit), hit ? hit->metaObject()->className() : "nothing");
            pointer.click(centre);
        } else {
            // Keys go to whatever has focus, falling back to the window, to show that the
            // shortcuts work wherever the focus is.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &*window;
            if (how == "F5")
                QTest::keyClick(target, Qt::Key_F5);
            else
                QTest::keyClick(target, Qt::Key_R, Qt::ControlModifier);
        }
        // After the reload there is no failure text, no message and exactly one more request. A
        // title appears and the HUD is gone.
        QVERIFY(loaded.wait(kWaitMs));
        QCOMPARE(page->failureText(), QString());
        QVERIFY(failureMessages(screen).isEmpty());
        QCOMPARE(portal->portal().requests(Portal::Service::Web, path).size(), asked + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->title().isEmpty(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProgressHUD::HUDsForView(screen->view()).isEmpty(), kWaitMs);
    }
};

int main(int argc, char *argv[])
{
    // Runs before the QApplication is constructed; keep this order.
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestWebPageScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_page_screen.moc"
