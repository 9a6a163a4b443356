// The article page against the stand-in portal over real HTTP, on the virtual clock: the item answer,
// the page, the count button, the swipe to the comments, posting, and the rule for links in the page.
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsDetailViewController.h"
#include "Articles/PopInputView.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/QXCommon.h"
#include "Common/QXWebViewController.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "PageScript.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "PushedOverRoot.h"
#include "ScreenTestHelpers.h"
#include "Services/FakeAnalytics.h"
#include "Services/Services.h"
#include "Services/ShareSheet.h"
#include "TestDataFolder.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/InteractivePopGestureDelegate.h"
#include "UI/KeyCommands.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/WebView.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <memory>
#include <optional>

using Decision = NewsDetailViewController::LinkDecision;
using Nav = WebViewDelegate::NavigationType;
Q_DECLARE_METATYPE(Decision::Action)
Q_DECLARE_METATYPE(WebViewDelegate::NavigationType)

namespace {

using namespace ScreenTestHelpers;

const QString kAid = QStringLiteral("1001");

// An article page pushed on a navigation controller in a window.
struct PushedPage : PushedOverRoot<NewsDetailViewController>
{
    explicit PushedPage(const QString &aid) : PushedOverRoot({{"aid", aid}, {"type", "news"}}) {}
    int commentScreens() const { return screensOf<NewsCommentViewController>(); }
};

// The article page as the push presenter shows it, over the window's root screen (null if it is not).
NewsDetailViewController *presentPage(Window &window)
{
    window.setRootViewController(new ViewController);
    window.makeKeyAndVisible();
    QXCommon::presentNewsDetailViewControllerWithData({{"aid", kAid}, {"type", "news"}});
    auto *nav = qobject_cast<NavigationController *>(window.topPresentedViewController());
    return nav ? qobject_cast<NewsDetailViewController *>(nav->topViewController()) : nullptr;
}

PopInputView *shownPopup()
{
    for (PopInputView *popup : JVPopWindow::sharedWindow()->findChildren<PopInputView *>())
        if (popup->isShown())
            return popup;
    return nullptr;
}

// The value of a script run in the page (invalid when no answer came).
QVariant script(WebView *web, const QString &source)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    web->evaluateJavaScript(source, [result](const QVariant &value) { *result = value; });
    waitFor([&result] { return result->has_value(); });
    return result->value_or(QVariant());
}

QPoint centreOf(const QWidget *widget, const QWidget *window)
{
    return widget->mapTo(window, widget->rect().center());
}

QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}").object().value("v");
}

} // namespace

class TestArticlePage : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { flushDeletes(); }

    void linkDecisions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Nav>("type");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<Decision::Action>("action");
        QTest::addColumn<QString>("value");
        const QString page = "http://127.0.0.1:1/app/?class=html5&aid=1001&ver=1.7&appid=9";
        QTest::newRow("the article itself") << page << Nav::Other << true << Decision::Load << "";
        QTest::newRow("clicked http") << "http://example.com/a.html" << Nav::LinkClicked << true
                                      << Decision::OpenWebPage << "http://example.com/a.html";
        QTest::newRow("clicked https") << "https://example.com/b" << Nav::LinkClicked << true
                                       << Decision::OpenWebPage << "https://example.com/b";
        QTest::newRow("clicked http in a frame")
            << "http://example.com/a.html" << Nav::LinkClicked << false << Decision::Load << "";
        QTest::newRow("http redirect")
            << "https://example.com/r" << Nav::Redirect << true << Decision::Load << "";
        QTest::newRow("set") << "show-img://gallery?aid=2001" << Nav::LinkClicked << true
                             << Decision::PushPicturePager << "2001";
        QTest::newRow("set, further query cut") << "show-img://gallery?aid=2001&x=1" << Nav::LinkClicked
                                                << true << Decision::PushPicturePager << "2001";
        QTest::newRow("set without id")
            << "show-img://gallery?aid=" << Nav::LinkClicked << true << Decision::Decline << "";
        QTest::newRow("picture") << "show-img://127.0.0.1:8802/pic/640x360/1001-0.jpg" << Nav::LinkClicked
                                 << true << Decision::PresentPictureViewer
                                 << "http://127.0.0.1:8802/pic/640x360/1001-0.jpg";
        QTest::newRow("picture without address")
            << "show-img://" << Nav::LinkClicked << true << Decision::Decline << "";
        QTest::newRow("picture in a frame")
            << "show-img://example.com/p.jpg" << Nav::LinkClicked << false << Decision::Decline << "";
        QTest::newRow("set in a frame")
            << "show-img://gallery?aid=2001" << Nav::Other << false << Decision::Decline << "";
        QTest::newRow("file") << "file:///etc/passwd" << Nav::LinkClicked << true << Decision::Decline << "";
        QTest::newRow("mailto") << "mailto:a@example.com" << Nav::LinkClicked << true << Decision::Decline
                                << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << Nav::LinkClicked << true << Decision::Decline
                                    << "";
        QTest::newRow("custom scheme") << "weixin://dl/chat" << Nav::Other << true << Decision::Decline << "";
        QTest::newRow("about") << "about:blank" << Nav::Other << false << Decision::Load << "";
        QTest::newRow("empty") << "" << Nav::Other << true << Decision::Decline << "";
    }
    void linkDecisions()
    {
        QFETCH(QString, url);
        QFETCH(Nav, type);
        QFETCH(bool, mainFrame);
        QFETCH(Decision::Action, action);
        QFETCH(QString, value);
        const Decision decision = NewsDetailViewController::decideLink(QUrl(url), type, mainFrame);
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.value, value);
    }

    // Only present, non-null keys of the twelve are kept; answers of another shape keep nothing.
    void itemAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("empty array") << "[]" << false << QStringList{};
        QTest::newRow("element 0 a number") << "[1, {\"title\": \"x\"}]" << false << QStringList{};
        QTest::newRow("object") << "{\"title\": \"x\"}" << false << QStringList{};
        QTest::newRow("null") << "null" << false << QStringList{};
        QTest::newRow("nulls and extras left out")
            << R"([{"aid": 7, "title": "标题", "murl": null, "click": "12", "pics": [1]}])" << true
            << QStringList{"aid", "click", "title"};
    }
    void itemAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, valid);
        QFETCH(QStringList, keys);
        QJsonObject item;
        QCOMPARE(NewsDetailViewController::itemOfAnswer(parse(answer.toUtf8().constData()), &item), valid);
        QStringList kept = NewsDetailViewController::makeNewsData(item).keys();
        kept.sort();
        QCOMPARE(kept, keys);
    }

    // Against the portal: the article loads, the count shows half a second after it arrives, and the
    // embedded comments wait off screen to the right.
    void opensArticle()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage pushed(kAid);
        NewsDetailViewController *page = pushed.page;
        WAIT_VERIFY(page->hasNewsData() && page->replyNumberButton() && inFlight() == 0);
        QCOMPARE(page->newsData().value("aid").toString(), kAid);
        QVERIFY(!page->titleText().isEmpty());
        QVERIFY(page->newsCommentViewController());
        QCOMPARE(page->newsCommentViewController()->view()->x(), page->view()->width());
        QVERIFY(page->replyNumberButton()->title().isEmpty());
        clock.advance(NewsDetailViewController::kCountRestyleMs);
        QCOMPARE(page->replyNumberButton()->title(),
                 QStringLiteral("%1条评论").arg(page->replyNumber().toVariant().toString()));
        QCOMPARE(page->urlString(),
                 Settings::host(Settings::Host::Cache) + "/app/?class=html5&aid=1001&ver=1.7&appid=9");
        if (WebView::isEngineAvailable())
            WAIT_VERIFY(page->newsWebView()->title().contains(page->titleText().left(4)));
        // The back button pops the page.
        auto *back = qobject_cast<Button *>(page->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(back);
        QCOMPARE(back->objectName(), QStringLiteral("item_back"));
        // The bottom bar's ground is its picture over the whole bar, under the comment and share
        // buttons: the top line drawn in grey, the rest lighter.
        ImageView *ground = page->bottomBarBackground();
        QVERIFY(ground && ground->isVisible());
        QCOMPARE(ground->geometry(), page->bottomBar()->rect());
        const QImage bar = page->bottomBar()->grab().toImage();
        QVERIFY(qGray(bar.pixel(bar.width() / 2 + 20, 0)) < qGray(bar.pixel(bar.width() / 2 + 20, 20)));
    }

    // On an article just opened the list keys scroll the page at once, without a click into it.
    void keysScrollTheArticleJustOpened()
    {
        if (!WebView::isEngineAvailable())
            QSKIP("no web engine here");
        TestDataFolder folder;
        PortalFixture portal;
        QString body;
        for (int i = 0; i < 200; ++i)
            body += QString("<p>第%1段</p>").arg(i);
        portal->setFailure("/app/?class=html5",
                           Portal::Failure::custom(("<html><body>" + body + "</body></html>").toUtf8(),
                                                   "text/html; charset=utf-8"));
        VirtualClock clock;
        // Pushed as a tap on a row pushes it: into a window that is already shown and active.
        Window window;
        auto *navigation = new NavigationController(new ViewController);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPointer<NewsDetailViewController> page = new NewsDetailViewController;
        page->bindData({{"aid", kAid}, {"type", "news"}});
        navigation->pushViewController(page, true);
        clock.advance(1000);
        WAIT_VERIFY(page->hasNewsData() && inFlight() == 0);
        WebView *web = page->newsWebView();
        QVERIFY(web);
        WAIT_VERIFY(pageNumber(web, "document.documentElement.scrollHeight") > 8 * web->height());
        clock.advance(1000);
        QCOMPARE(pageNumber(web, "window.scrollY"), 0.0);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(!focused || !web->isAncestorOf(focused)); // no click has gone into the page
        PointerDrag keys(&window);
        keys.key(Qt::Key_PageDown);
        WAIT_VERIFY(pageNumber(web, "window.scrollY") >= web->height() - 2 * KeyCommands::kLineStep);
        keys.key(Qt::Key_End);
        WAIT_VERIFY(pageNumber(web, "window.scrollY") > 5 * web->height());
        keys.key(Qt::Key_Home);
        WAIT_VERIFY(pageNumber(web, "window.scrollY") == 0);
    }

    void emptyAnswerShowsDataError()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage pushed("999999"); // the portal answers []
        WAIT_VERIFY(hudTexts(pushed.page->view()).contains("数据错误"));
        QVERIFY(!pushed.page->hasNewsData());
        QVERIFY(!pushed.page->newsCommentViewController());
        // Without an answer the comment bar and the share button do nothing.
        pushed.page->commentButton()->click();
        QVERIFY(!shownPopup());
    }

    void emptyTitleHasNoComments()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage pushed(kAid);
        WAIT_VERIFY(pushed.page->hasNewsData() && inFlight() == 0);
        // A page whose answer has no title.
        auto *bare = new NewsDetailViewController;
        bare->bindData({{"aid", "77"}});
        bare->bindResponseObject(parse(R"([{"aid": 77, "title": ""}])"));
        QVERIFY(bare->hasNewsData());
        QVERIFY(!bare->newsCommentViewController());
        pushed.nav->pushViewController(bare, false);
        const int depth = pushed.nav->viewControllers().size();
        bare->onReplyNumberButtonButtonPressed();
        bare->handlePanGesture(NewsDetailViewController::PanState::Began, {300, 100});
        bare->handlePanGesture(NewsDetailViewController::PanState::Changed, {100, 100});
        bare->handlePanGesture(NewsDetailViewController::PanState::Ended, {100, 100});
        clock.advance(1000);
        QCOMPARE(pushed.nav->viewControllers().size(), depth);
        QCOMPARE(bare->view()->x(), 0);
    }

    void swipeThresholds_data()
    {
        QTest::addColumn<qreal>("distance");
        QTest::addColumn<int>("pushed");
        QTest::newRow("-70 springs back") << qreal(-70) << 0;
        QTest::newRow("-71 pushes") << qreal(-71) << 1;
        QTest::newRow("far left pushes once") << qreal(-300) << 1;
    }
    void swipeThresholds()
    {
        QFETCH(qreal, distance);
        QFETCH(int, pushed);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        NewsDetailViewController *page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        QWidget *comments = page->newsCommentViewController()->view();
        const int w = page->view()->width();
        using S = NewsDetailViewController::PanState;
        page->handlePanGesture(S::Began, {320, 200});
        page->handlePanGesture(S::Changed, {320 + distance, 200});
        page->handlePanGesture(S::Ended, {320 + distance, 200});
        QVERIFY(page->isSettling());
        // A second swipe while the comments settle is ignored.
        page->handlePanGesture(S::Began, {320, 200});
        page->handlePanGesture(S::Changed, {100, 200});
        page->handlePanGesture(S::Ended, {100, 200});
        page->onReplyNumberButtonButtonPressed();
        clock.advance(NewsDetailViewController::kSettleMs + 50);
        WAIT_COMPARE(shown.commentScreens(), pushed);
        clock.advance(1000);
        QCOMPARE(shown.commentScreens(), pushed);
        if (pushed == 0) {
            QCOMPARE(page->view()->x(), 0);
            QCOMPARE(comments->x(), w);
        } else {
            // The pushed screen shows the lists the embedded one has.
            auto *screen = qobject_cast<NewsCommentViewController *>(shown.nav->topViewController());
            QVERIFY(screen);
            QCOMPARE(screen->aid(), kAid);
            QCOMPARE(screen->titleText(), page->titleText());
            // Back on the page, it is in its place again.
            shown.nav->popViewControllerAnimated(false);
            clock.advance(1000);
            QCOMPARE(page->view()->x(), 0);
            QCOMPARE(comments->x(), w);
        }
    }

    // With a real pointer: a drag across the bottom bar brings the comments; back on the page (Esc),
    // the next drag brings them again; the touchpad's sideways swipe serves over the article itself.
    void pointerSwipesBringTheComments()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        QPointer<NewsDetailViewController> page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        PointerDrag pointer(&shown.window, 30);
        for (int round = 0; round < 2; ++round) {
            pointer.drag(QPoint(300, 645), QPoint(100, 645));
            clock.advance(NewsDetailViewController::kSettleMs + 50);
            WAIT_COMPARE(shown.commentScreens(), 1);
            clock.advance(1000);
            pointer.key(Qt::Key_Escape);
            clock.advance(1000);
            flushDeletes();
            QCOMPARE(shown.commentScreens(), 0);
            QCOMPARE(shown.nav->topViewController(), static_cast<ViewController *>(page.data()));
            QCOMPARE(page->view()->x(), 0);
        }
        pointer.swipe(QPoint(200, 300), QPoint(-10, 0), 20);
        clock.advance(NewsDetailViewController::kSettleMs + 50);
        WAIT_COMPARE(shown.commentScreens(), 1);
    }

    // Moving the comments over the page for a swipe is no appearance of the embedded comment screen:
    // during a swipe that springs back, and during one that brings the comments, the bar keeps its
    // light look with its back arrow, and the page views of the comments are logged once, for the
    // screen the swipe pushes (the embedded one leaves with the page beneath).
    void swipeLeavesTheBarAndThePageViewsAlone()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        auto *analytics = static_cast<FakeAnalytics *>(Services::analytics());
        const auto restore = qScopeGuard([] { Services::setAnalytics(nullptr); });
        PushedPage shown(kAid);
        NewsDetailViewController *page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        NewsCommentViewController *embedded = page->newsCommentViewController();
        WAIT_VERIFY(!embedded->tableView()->visibleCells().isEmpty() && inFlight() == 0);
        QWidget *comments = embedded->view();
        NavigationBar *bar = shown.nav->navigationBar();
        const QImage light = bar->grab().toImage();
        const QString name = NewsCommentViewController::kPageName;
        QCOMPARE(analytics->begun.count(name), 1);
        QCOMPARE(analytics->ended.count(name), 0);
        const qsizetype commentRequests = portal->requests(Portal::Service::Comment).size();

        PointerDrag pointer(&shown.window, 30);
        pointer.press(QPoint(300, 645));
        for (int x = 290; x >= 250; x -= 10)
            pointer.moveTo(QPoint(x, 645));
        // The comments lie over the page now, and nothing else changed.
        QVERIFY(comments->parentWidget() != page->view());
        QVERIFY(bar->grab().toImage() == light);
        QCOMPARE(embedded->appearanceState(), ViewController::AppearanceState::Appeared);
        pointer.releaseAt(QPoint(250, 645));
        clock.advance(NewsDetailViewController::kSettleMs + 50);
        flushDeletes();
        QCOMPARE(comments->parentWidget(), page->view());
        QCOMPARE(shown.commentScreens(), 0);
        QVERIFY(bar->grab().toImage() == light);
        QCOMPARE(embedded->appearanceState(), ViewController::AppearanceState::Appeared);
        QCOMPARE(analytics->begun.count(name), 1);
        QCOMPARE(analytics->ended.count(name), 0);
        QCOMPARE(portal->requests(Portal::Service::Comment).size(), commentRequests);

        pointer.press(QPoint(300, 645));
        for (int x = 280; x >= 100; x -= 20) {
            pointer.moveTo(QPoint(x, 645));
            QVERIFY(bar->grab().toImage() == light);
        }
        pointer.releaseAt(QPoint(100, 645));
        QVERIFY(bar->grab().toImage() == light);
        QCOMPARE(analytics->begun.count(name), 1);
        clock.advance(NewsDetailViewController::kSettleMs + 50);
        WAIT_COMPARE(shown.commentScreens(), 1);
        clock.advance(1000);
        QCOMPARE(analytics->begun.count(name), 2);
        QCOMPARE(analytics->ended.count(name), 1);
        QCOMPARE(embedded->appearanceState(), ViewController::AppearanceState::Disappeared);
        QCOMPARE(portal->requests(Portal::Service::Comment).size(), commentRequests);
    }

    // Mid-swipe the comments, which move by the pointer's whole way and the page's half of it, are not
    // cut off at the page's edge: two thirds of the window's width to the left they lie at the window's
    // left edge, and its right half shows the comment rows as the comment view draws them.
    void commentsFillTheWindowMidSwipe()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        NewsDetailViewController *page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        NewsCommentViewController *embedded = page->newsCommentViewController();
        WAIT_VERIFY(!embedded->tableView()->visibleCells().isEmpty() && inFlight() == 0);
        QWidget *comments = embedded->view();
        const int w = page->view()->width();
        const int top = page->view()->mapTo(&shown.window, QPoint()).y();
        PointerDrag pointer(&shown.window, 30);
        const int from = w - 5;
        const int to = from - w * 2 / 3;
        pointer.press(QPoint(from, 645));
        for (int step = 1; step <= 10; ++step)
            pointer.moveTo(QPoint(from + (to - from) * step / 10, 645));
        // The pan starts once the pointer has moved a little, so the comments lie near the left edge.
        const QPoint at = comments->mapTo(&shown.window, QPoint());
        QVERIFY(page->view()->x() < -w / 4);
        QCOMPARE(at.y(), top);
        QVERIFY2(at.x() >= 0 && at.x() <= w / 8, qPrintable(QString::number(at.x())));
        const int height = std::min(comments->height(), shown.window.height() - top);
        const QRect rightHalf(w / 2, top, w - w / 2, height);
        const QImage window = shown.window.grab(rightHalf).toImage();
        const QImage drawn = comments->grab(rightHalf.translated(-at)).toImage();
        QCOMPARE(window.size(), drawn.size());
        QVERIFY(window == drawn);
        // Not a blank band: the rows draw more than one colour there.
        QSet<QRgb> colours;
        for (int y = 0; y < window.height(); y += 2)
            for (int x = 0; x < window.width(); x += 2)
                colours.insert(window.pixel(x, y));
        QVERIFY(colours.size() > 8);
        pointer.releaseAt(QPoint(to, 645));
        clock.advance(NewsDetailViewController::kSettleMs + 50);
        WAIT_COMPARE(shown.commentScreens(), 1);
    }

    // Drags that bring no comments: one to the right pops nothing and moves nothing; one that goes
    // left, then right, then back to where it began leaves the page in place; a drag that starts on
    // the article stays with the article (its text and scroll bar).
    void dragsThatBringNothing()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        NewsDetailViewController *page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        QWidget *comments = page->newsCommentViewController()->view();
        const int w = page->view()->width();
        PointerDrag pointer(&shown.window, 30);
        pointer.drag(QPoint(100, 645), QPoint(300, 645));
        clock.advance(1000);
        flushDeletes();
        QCOMPARE(shown.nav->topViewController(), static_cast<ViewController *>(page));
        QCOMPARE(page->view()->x(), 0);

        pointer.press(QPoint(200, 645));
        for (const int x : {190, 180, 220, 260, 300, 260, 220, 192})
            pointer.moveTo(QPoint(x, 645));
        QVERIFY(page->view()->x() < 0);
        pointer.releaseAt(QPoint(192, 645));
        clock.advance(NewsDetailViewController::kSettleMs + 50);
        QCOMPARE(page->view()->x(), 0);
        QCOMPARE(comments->x(), w);
        QCOMPARE(shown.commentScreens(), 0);

        pointer.press(QPoint(300, 300));
        QVERIFY(page->newsWebView()->isAncestorOf(pointer.widget()) ||
                pointer.widget() == page->newsWebView());
        for (int x = 280; x >= 40; x -= 20)
            pointer.moveTo(QPoint(x, 300));
        QCOMPARE(page->view()->x(), 0);
        pointer.releaseAt(QPoint(40, 300));
        clock.advance(1000);
        QCOMPARE(shown.commentScreens(), 0);
    }

    // A text selection that starts on the first characters of a line, in the navigation's edge strip,
    // stays with the article: the page does not follow it and the stack stays as it was; Esc still
    // goes back.
    void selectionFromTheLeftEdgeStaysOnTheArticle()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        QPointer<NewsDetailViewController> page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        const QList<ViewController *> stack = shown.nav->viewControllers();
        PointerDrag pointer(&shown.window, 30);
        pointer.press(QPoint(16, 300));
        for (int x = 36; x <= 236; x += 20) {
            pointer.moveTo(QPoint(x, 304));
            QCOMPARE(page->view()->x(), 0);
        }
        pointer.releaseAt(QPoint(236, 304));
        clock.advance(1000);
        flushDeletes();
        QCOMPARE(shown.nav->viewControllers(), stack);
        QCOMPARE(page->view()->x(), 0);
        QCOMPARE(shown.commentScreens(), 0);
        pointer.key(Qt::Key_Escape);
        clock.advance(1000);
        flushDeletes();
        QCOMPARE(shown.nav->viewControllers().size(), stack.size() - 1);
    }

    // A swipe to the right never moves the page past 0 nor the comments past the screen width.
    void rightSwipesClamp()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        NewsDetailViewController *page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        QWidget *comments = page->newsCommentViewController()->view();
        const int w = page->view()->width();
        using S = NewsDetailViewController::PanState;
        page->handlePanGesture(S::Began, {300, 200});
        // Where the comments lie relative to the page (they move over the page while they slide).
        const auto commentsX = [&] {
            return page->view()->mapFromGlobal(comments->mapToGlobal(QPoint())).x();
        };
        page->handlePanGesture(S::Changed, {200, 200}); // left: the page by half, the comments in
        QCOMPARE(page->view()->x(), -50);
        QCOMPARE(commentsX(), w - 100);
        page->handlePanGesture(S::Changed, {360, 200}); // right, further than it came
        QCOMPARE(page->view()->x(), 0);
        QCOMPARE(commentsX(), w);
        page->handlePanGesture(S::Ended, {360, 200});
        clock.advance(1000);
        QCOMPARE(shown.commentScreens(), 0);
        QCOMPARE(page->view()->x(), 0);

        // A cancelled pan puts the page back in place.
        page->handlePanGesture(S::Began, {300, 200});
        page->handlePanGesture(S::Changed, {150, 200});
        QCOMPARE(page->view()->x(), -75);
        page->handlePanGesture(S::Cancelled, {150, 200});
        clock.advance(NewsDetailViewController::kSettleMs + 50);
        QCOMPARE(page->view()->x(), 0);
        QCOMPARE(comments->x(), w);
        QCOMPARE(shown.commentScreens(), 0);
    }

    // Presented by the push presenter the close button stays; it closes the page.
    void presenterKeepsCloseButton()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        Window window;
        NewsDetailViewController *page = presentPage(window);
        QVERIFY(page);
        page->view();
        BarButtonItem *left = page->navigationItem()->leftBarButtonItem();
        QVERIFY(left);
        QCOMPARE(left->title(), QStringLiteral("关闭"));
        WAIT_VERIFY(inFlight() == 0);
        page->dismissViewController();
        clock.advance(1000);
        WAIT_COMPARE(window.topPresentedViewController(), window.rootViewController());
    }

    // While on screen the page decides about its navigation controller's edge drag: it never begins on
    // the first screen (opened by the push presenter), it runs with other recognisers, and a screen-edge
    // recogniser waits for it.
    void popGestureDecisions()
    {
        using Kind = InteractivePopGestureDelegate::GestureKind;
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        Window window;
        NewsDetailViewController *presented = presentPage(window);
        QVERIFY(presented);
        QVERIFY(presented->isRootViewController());
        QVERIFY(!presented->gestureRecognizerShouldBegin());
        presented->dismissViewController();
        clock.advance(1000);

        PushedPage shown(kAid);
        NewsDetailViewController *page = shown.page;
        QCOMPARE(shown.nav->interactivePopGestureDelegate(), page);
        QVERIFY(!page->isRootViewController());
        QVERIFY(page->gestureRecognizerShouldBegin());
        QVERIFY(page->shouldRecognizeSimultaneouslyWithGestureRecognizer(Kind::Pan));
        QVERIFY(page->shouldRecognizeSimultaneouslyWithGestureRecognizer(Kind::ScreenEdgePan));
        QVERIFY(page->shouldBeRequiredToFailByGestureRecognizer(Kind::ScreenEdgePan));
        QVERIFY(!page->shouldBeRequiredToFailByGestureRecognizer(Kind::Pan));
        // Covered by another screen, the page is no longer asked.
        shown.nav->pushViewController(new ViewController, false);
        QCOMPARE(shown.nav->interactivePopGestureDelegate(), nullptr);
        shown.nav->popViewControllerAnimated(false);
        QCOMPARE(shown.nav->interactivePopGestureDelegate(), page);
        clock.advance(1000);
        WAIT_VERIFY(inFlight() == 0);
    }

    // The comment bar opens the input pop-up; a comment typed there reaches the service.
    void postsComment()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        WAIT_VERIFY(shown.page->hasNewsData() && inFlight() == 0);
        shown.page->commentButton()->click();
        PopInputView *popup = shownPopup();
        QVERIFY(popup);
        QCOMPARE(popup->minLength(), 2);
        popup->contentTextView()->insertPlainText("写得好");
        popup->sendButton()->click();
        // Typing while the post runs does not make it sendable again: the post goes once.
        popup->contentTextView()->insertPlainText("!");
        QVERIFY(!popup->sendButton()->isEnabled());
        popup->sendButton()->click();
        popup->onSendButtonPressed();
        WAIT_COMPARE(inFlight(), 0);
        const QList<Portal::Request> posts =
            portal->requests(Portal::Service::Comment, "/comment2/api/commentadd.ashx");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.at(0).formValue("title"), shown.page->titleText());
        QCOMPARE(posts.at(0).formValue("content"), QStringLiteral("写得好"));
        QVERIFY(hudTexts(&shown.window).contains("发表成功"));
        clock.advance(3000);
        flushDeletes();
    }

    // "分享" opens the share sheet over the article; Esc closes the sheet and leaves the page, and the
    // next Esc goes back.
    void escapeClosesTheShareSheetFirst()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        WAIT_VERIFY(shown.page->hasNewsData() && inFlight() == 0);
        const QList<ViewController *> stack = shown.nav->viewControllers();
        PointerDrag pointer(&shown.window);
        pointer.click(centreOf(shown.page->shareButton(), &shown.window));
        auto *sheet = shown.window.findChild<ShareSheet *>();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(shown.window.overlayLayer()->isAncestorOf(sheet));
        pointer.key(Qt::Key_Escape);
        QVERIFY(!sheet->isShown());
        clock.advance(1000);
        flushDeletes();
        QVERIFY(!shown.window.findChild<ShareSheet *>());
        QCOMPARE(shown.nav->viewControllers(), stack);
        pointer.key(Qt::Key_Escape);
        clock.advance(1000);
        flushDeletes();
        QCOMPARE(shown.nav->viewControllers().size(), stack.size() - 1);
    }

    // Closing 写跟帖, or a link's web page, at the end of an article leaves the article where it was:
    // the same scroll position and no link focused.
    void closingTheCommentCardKeepsTheArticleInPlace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << "cancel";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("tap outside") << "outside";
        QTest::newRow("a link's web page") << "web page";
    }
    void closingTheCommentCardKeepsTheArticleInPlace()
    {
        QFETCH(QString, how);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        WebView *web = shown.page->newsWebView();
        WAIT_VERIFY(shown.page->hasNewsData() && inFlight() == 0);
        WAIT_VERIFY(
            script(web, "document.readyState === 'complete' && !!document.querySelector('p')").toBool());
        // A link at its top, long enough to scroll; read at its end.
        const qreal end = script(web, "document.body.insertAdjacentHTML('afterbegin',"
                                      "'<a href=\"https://www.example.com/\">top</a>');"
                                      "document.body.insertAdjacentHTML('beforeend',"
                                      "'<div style=\"height:3000px\"></div>');"
                                      "window.scrollTo(0, document.body.scrollHeight); window.scrollY")
                              .toReal();
        QVERIFY(end > 1000);

        PointerDrag pointer(&shown.window);
        if (how == "web page") {
            QVERIFY(!web->delegate()->shouldStartLoad(web, QUrl("https://www.example.com/esports/"),
                                                      Nav::LinkClicked, true));
            clock.advance(1000);
            QVERIFY(shown.window.topPresentedViewController() != shown.window.rootViewController());
            pointer.key(Qt::Key_Escape);
            clock.advance(1000);
            flushDeletes();
            QCOMPARE(shown.window.topPresentedViewController(), shown.window.rootViewController());
            QCOMPARE(script(web, "window.scrollY").toReal(), end);
            QCOMPARE(script(web, "document.activeElement ? document.activeElement.tagName : ''").toString(),
                     QStringLiteral("BODY"));
            return;
        }
        pointer.click(centreOf(shown.page->commentButton(), &shown.window));
        PopInputView *popup = shownPopup();
        QVERIFY(popup);
        clock.advance(PopInputView::kRiseMs);
        QCOMPARE(QApplication::focusWidget(), popup->contentTextView());
        pointer.type("ok");
        if (how == "cancel")
            pointer.click(centreOf(popup->cancelButton(), &shown.window));
        else if (how == "escape")
            pointer.key(Qt::Key_Escape);
        else
            pointer.click(QPoint(150, 150));
        QVERIFY(!popup->isShown());
        clock.advance(1000);
        flushDeletes();
        QCOMPARE(script(web, "window.scrollY").toReal(), end);
        QCOMPARE(script(web, "document.activeElement ? document.activeElement.tagName : ''").toString(),
                 QStringLiteral("BODY"));
        const QWidget *focus = QApplication::focusWidget();
        QVERIFY(!focus || !focus->findChild<QWidget *>("focusRing"));
    }

    // A clicked https link opens the in-app web page screen; the article stays where it was.
    void httpsLinkOpensWebPage()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown(kAid);
        WAIT_VERIFY(shown.page->hasNewsData() && inFlight() == 0);
        WebViewDelegate *delegate = shown.page->newsWebView()->delegate();
        QVERIFY(!delegate->shouldStartLoad(shown.page->newsWebView(),
                                           QUrl("https://www.example.com/esports/"), Nav::LinkClicked, true));
        clock.flush();
        auto *nav = qobject_cast<NavigationController *>(shown.window.topPresentedViewController());
        QVERIFY(nav);
        auto *web = qobject_cast<QXWebViewController *>(nav->topViewController());
        QVERIFY(web);
        QCOMPARE(web->url(), QUrl("https://www.example.com/esports/"));
        QCOMPARE(shown.nav->topViewController(), static_cast<ViewController *>(shown.page.data()));
        // A picture link without a set declines and opens nothing while the picture viewer is not
        // registered; a set link pushes the registered picture-set pager.
        QVERIFY(!delegate->shouldStartLoad(shown.page->newsWebView(),
                                           QUrl("show-img://pic.example.com/a.jpg"), Nav::LinkClicked, true));
        clock.flush();
        QCOMPARE(shown.nav->topViewController(), static_cast<ViewController *>(shown.page.data()));
        QVERIFY(!delegate->shouldStartLoad(shown.page->newsWebView(), QUrl("show-img://gallery?aid=2001"),
                                           Nav::LinkClicked, true));
        clock.flush();
        QCOMPARE(QByteArray(shown.nav->topViewController()->metaObject()->className()),
                 QByteArray("PicturePageViewController"));
        nav->dismissViewControllerAnimated(false);
        clock.advance(1000);
    }

    void closeImage()
    {
        const QImage image = NewsDetailViewController::closeImageWithBackgroundColor(Qt::red, 2).toImage();
        QCOMPARE(image.size(), QSize(80, 80));
        QCOMPARE(image.pixelColor(4, 4).alpha(), 0);
        QCOMPARE(image.pixelColor(40, 40).red(), 255); // the crossing
        QVERIFY(image.pixelColor(40, 40).alpha() > 200);
    }
};

int main(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestArticlePage test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_article_page.moc"
