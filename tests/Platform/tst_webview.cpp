/*
 * Exercises WebView against a local QHttpServer whose routes serve small fixed pages, while a
 * RecordingDelegate logs every navigation request, finish, failure and title change. QTest runs
 * initTestCase, which starts the server, before the first test slot. That first slot checks that
 * the engine library is not mapped until a WebView exists, and creates the TestDataFolder that
 * later profile checks read. cleanupTestCase drops the folder at the end. Scripts go through run,
 * which waits for the page's reply so that navigations the script started have been decided;
 * loadPage waits for loadFinished. main calls WebView::prepareApplication before constructing
 * QApplication.
 */
#include "Foundation/DataFolder.h"
#include "TestDataFolder.h"
#include "UI/Translations.h"
#include "UI/WebView.h"
#include "Wait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHttpServer>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {
// Scans this process's memory map for the WebEngine core library; returns false when
// /proc/self/maps cannot be opened.
bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}

// One navigation request as the delegate saw it.
struct Request
{
    QUrl url;
    WebView::NavigationType type;
    bool mainFrame;
};

class RecordingDelegate : public WebViewDelegate
{
public:
    // Decides each request. The default accepts all; some tests replace it to decline everything
    // except /page.
    std::function<bool(const QUrl &)> answer = [](const QUrl &) { return true; };
    QList<Request> requests;
    QStringList failures;
    QStringList titles;
    int finished = 0;

    bool shouldStartLoad(WebView *, const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Logged before answering, so declined navigations still show up in saw and find.
        requests.append({url, type, isMainFrame});
        return answer(url);
    }
    void didFinishLoad(WebView *) override { ++finished; }
    void didFailLoad(WebView *, const QString &error) override { failures << error; }
    void titleChanged(WebView *, const QString &title) override { titles << title; }

    bool saw(const QUrl &url) const
    {
        return std::any_of(requests.begin(), requests.end(), [&](const Request &r) { return r.url == url; });
    }
    // Returns the first request for url. When none matched, it returns a Request with an empty
    // url, a zero type and mainFrame false.
    Request find(const QUrl &url) const
    {
        for (const Request &r : requests)
            if (r.url == url)
                return r;
        return {};
    }
};
} // namespace

// Receives the URLs that Qt would hand to the desktop.
class DesktopHandler : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Registered with QDesktopServices for one scheme; any entry means a URL was handed to the
    // desktop.
    void handle(const QUrl &url) { urls << url; }
};

class TestWebView : public QObject
{
    Q_OBJECT
private:
    // Created by the first test slot, before any WebView, and reset in cleanupTestCase; the
    // profile test expects the WebEngine folder under its path.
    std::unique_ptr<TestDataFolder> m_folder;
    QHttpServer m_server;
    // Set by listen in initTestCase; zero means listening failed.
    quint16 m_port = 0;

    QUrl serverUrl(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    // Runs a script and waits until the page has answered it, so that everything the script started
    // synchronously (navigation requests) has been decided.
    static QVariant run(WebView &view, const QString &script)
    {
        bool done = false;
        QVariant value;
        view.evaluateJavaScript(script, [&](const QVariant &v) {
            value = v;
            done = true;
        });
        // Spins the event loop for up to 10 s; on timeout it only warns and returns an invalid
        // QVariant.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("script did not answer: %s", qPrintable(script));
        return value;
    }

    // A web view on a shown phone-sized window.
    static WebView *shownView(QWidget &window)
    {
        // The window is 375x667 and the view is 375x600 at its top, which the click coordinates
        // below rely on.
        window.resize(375, 667);
        auto *view = new WebView(&window);
        view->setGeometry(0, 0, 375, 600);
        window.show();
        return view;
    }

    static QMenu *shownMenu()
    {
        // The context menu opens as its own top-level widget, so it is found among the top-level
        // widgets by type and visibility.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
                return menu;
        }
        return nullptr;
    }

    // An address on loopback where nothing listens: its load fails at once.
    static QUrl closedPortUrl()
    {
        QTcpServer closed;
        // Binds a free loopback port only to learn its number; the server closes when it goes out
        // of scope, so nothing listens there afterwards.
        closed.listen(QHostAddress::LocalHost);
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    }

    void loadPage(WebView &view, const QString &path)
    {
        // The spy is attached before load so that a fast finish is not missed; 20 s leaves room
        // for the engine to start.
        QSignalSpy finished(&view, &WebView::loadFinished);
        view.load(serverUrl(path));
        QVERIFY(finished.wait(20000));
    }

private slots:
    // Must run first: nothing of this test has made a web view yet.
    void engineIsLoadedWithTheFirstWebView()
    {
        QVERIFY(!engineMapped());
        // The folder is made before the first WebView, so the engine's profile lands inside it.
        m_folder = std::make_unique<TestDataFolder>();
        WebView view;
        QVERIFY(WebView::isEngineAvailable());
        QVERIFY(engineMapped());
    }

    void initTestCase()
    {
        // /page holds one link of each kind the tests click: same-origin, target _blank and
        // mailto.
        m_server.route("/page", [] {
            return QHttpServerResponse("text/html; charset=utf-8",
                                       QByteArray("<html><head><title>标题</title></head><body>"
                                                  "<a id='http' href='/other'>other</a>"
                                                  "<a id='blank' href='/blank' target='_blank'>blank</a>"
                                                  "<a id='mail' href='mailto:someone@example.com'>mail</a>"
                                                  "</body></html>"));
        });
        m_server.route("/other", [] {
            return QHttpServerResponse("text/html; charset=utf-8",
                                       QByteArray("<html><head><title>other</title></head></html>"));
        });
        m_server.route("/blue", [] {
            return QHttpServerResponse(
                "text/html; charset=utf-8",
                QByteArray("<html><body style='margin:0;background:#2080ff'></body></html>"));
        });
        // /framed embeds /frame so that a subframe request can be told apart from the main-frame
        // one.
        m_server.route("/framed", [] {
            return QHttpServerResponse(
                "text/html; charset=utf-8",
                QByteArray("<html><body><iframe src='/frame'></iframe></body></html>"));
        });
        // Absolutely placed text and link with zero margin give the context-menu test known
        // positions.
        m_server.route("/menu", [] {
            return QHttpServerResponse(
                "text/html; charset=utf-8",
                QByteArray("<html><head><title>menu</title></head><body style='margin:0'>"
                           "<p id='text' style='position:absolute;left:20px;top:20px;margin:0'>正文一段</p>"
                           "<a id='link' href='/other' style='position:absolute;left:20px;top:120px'>链接</a>"
                           "</body></html>"));
        });
        m_server.route("/frame", [] {
            return QHttpServerResponse("text/html; charset=utf-8", QByteArray("<p>frame</p>"));
        });
        m_port = m_server.listen(QHostAddress::LocalHost);
        QVERIFY(m_port != 0);
    }

    void loadsAndTakesTheTitle()
    {
        WebView view;
        RecordingDelegate delegate;
        view.setDelegate(&delegate);
        QSignalSpy started(&view, &WebView::loadStarted);
        loadPage(view, "/page");
        // One load, one loadStarted.
        QCOMPARE(started.count(), 1);
        QCOMPARE(delegate.finished, 1);
        QVERIFY(delegate.failures.isEmpty());
        // The title can arrive after loadFinished, hence the waiting compare.
        WAIT_COMPARE(view.title(), QStringLiteral("标题"));
        QVERIFY(delegate.titles.contains(QStringLiteral("标题")));
        QCOMPARE(view.url(), serverUrl("/page"));
        QVERIFY(!view.isLoading());
        QCOMPARE(run(view, "document.title").toString(), QStringLiteral("标题"));
        // The page itself was asked for too (not as a link).
        QVERIFY(delegate.saw(serverUrl("/page")));
        QVERIFY(delegate.find(serverUrl("/page")).type != WebView::NavigationType::LinkClicked);
        // The engine's storage appears under the run's data folder.
        QVERIFY(QDir(DataFolder::root() + "/WebEngine").exists());
    }

    void scriptNavigationArrivesAsLink_data()
    {
        QTest::addColumn<QString>("target");
        // Each target is a non-page address that the delegate below declines.
        QTest::newRow("picture set") << "show-img://x?aid=1";
        QTest::newRow("single picture") << "show-img://img.example.com/a/b.jpg";
        QTest::newRow("http") << "http://127.0.0.1:1/elsewhere";
    }
    void scriptNavigationArrivesAsLink()
    {
        QFETCH(QString, target);
        WebView view;
        RecordingDelegate delegate;
        // Declines everything but the page itself, so the script's navigation is reported and then
        // dropped.
        delegate.answer = [](const QUrl &url) { return url.path() == "/page"; };
        view.setDelegate(&delegate);
        loadPage(view, "/page");
        run(view, QStringLiteral("location.href = '%1'").arg(target));
        WAIT_VERIFY(delegate.saw(QUrl(target)));
        const Request request = delegate.find(QUrl(target));
        // A navigation set by script arrives as LinkClicked, the same as a click.
        QCOMPARE(request.type, WebView::NavigationType::LinkClicked);
        QVERIFY(request.mainFrame);
        QCOMPARE(request.url.toString(), target);
        // Declined: the page stays, and a declined navigation is not a failed load.
        run(view, "1");
        QCOMPARE(view.url(), serverUrl("/page"));
        QVERIFY2(delegate.failures.isEmpty(), qPrintable(delegate.failures.join(",")));
    }

    void clickedLinkIsFollowedWhenAccepted()
    {
        WebView view;
        RecordingDelegate delegate;
        view.setDelegate(&delegate);
        loadPage(view, "/page");
        QSignalSpy finished(&view, &WebView::loadFinished);
        // The default answer accepts, so the click loads /other and fires a new loadFinished.
        run(view, "document.getElementById('http').click()");
        QVERIFY(finished.wait(20000));
        const Request request = delegate.find(serverUrl("/other"));
        QCOMPARE(request.type, WebView::NavigationType::LinkClicked);
        QVERIFY(request.mainFrame);
        QCOMPARE(view.url(), serverUrl("/other"));
    }

    // A target=_blank link arrives on this view's main frame as a link; declining it leaves the
    // page in place.
    void newWindowLinkIsALinkOfThePage()
    {
        WebView view;
        RecordingDelegate delegate;
        delegate.answer = [](const QUrl &url) { return url.path() == "/page"; };
        view.setDelegate(&delegate);
        loadPage(view, "/page");
        run(view, "document.getElementById('blank').click()");
        WAIT_VERIFY(delegate.saw(serverUrl("/blank")));
        const Request request = delegate.find(serverUrl("/blank"));
        QCOMPARE(request.type, WebView::NavigationType::LinkClicked);
        QVERIFY(request.mainFrame);
        run(view, "1");
        QCOMPARE(view.url(), serverUrl("/page"));
    }

    void frameNavigationIsNotMainFrame()
    {
        WebView view;
        RecordingDelegate delegate;
        view.setDelegate(&delegate);
        loadPage(view, "/framed");
        // The frame loads after the page finishes, so the test waits for its request.
        WAIT_VERIFY(delegate.saw(serverUrl("/frame")));
        QVERIFY(!delegate.find(serverUrl("/frame")).mainFrame);
        QVERIFY(delegate.find(serverUrl("/framed")).mainFrame);
    }

    void otherSchemesNeverReachTheDesktop_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("script");
        // Rows cover mailto by click and by script, an unknown scheme and show-img; the delegate
        // accepts each one.
        QTest::newRow("mailto link") << "mailto:someone@example.com"
                                     << "document.getElementById('mail').click()";
        QTest::newRow("mailto script") << "mailto:someone@example.com"
                                       << "location.href='mailto:someone@example.com'";
        QTest::newRow("foo") << "foo:bar"
                             << "location.href='foo:bar'";
        QTest::newRow("show-img") << "show-img://x?aid=2"
                                  << "location.href='show-img://x?aid=2'";
    }
    void otherSchemesNeverReachTheDesktop()
    {
        QFETCH(QString, target);
        QFETCH(QString, script);
        const QString scheme = QUrl(target).scheme();
        DesktopHandler handler;
        // Records any URL the desktop would open for this row's scheme; it is unset before the
        // check so it cannot carry into later slots.
        QDesktopServices::setUrlHandler(scheme, &handler, "handle");
        WebView view;
        RecordingDelegate delegate; // accepts everything
        view.setDelegate(&delegate);
        loadPage(view, "/page");
        run(view, script);
        WAIT_VERIFY(delegate.saw(QUrl(target)));
        run(view, "1");
        // Lets any queued openUrl call reach the handler before it is unregistered.
        QCoreApplication::processEvents();
        QDesktopServices::unsetUrlHandler(scheme);
        QVERIFY(handler.urls.isEmpty());
        // Even when accepted, these schemes do not move the view away from the page.
        QCOMPARE(view.url(), serverUrl("/page"));
    }

    void htmlWithBaseUrl()
    {
        WebView view;
        RecordingDelegate delegate;
        view.setDelegate(&delegate);
        QSignalSpy finished(&view, &WebView::loadFinished);
        // The base URL makes the relative /other resolve against the server.
        view.loadHtml("<html><head><title>t</title></head><body><a id='a' href='/other'>x</a></body></html>",
                      serverUrl("/"));
        QVERIFY(finished.wait(20000));
        // A fresh spy, so the wait counts only the load that the click causes.
        QSignalSpy next(&view, &WebView::loadFinished);
        run(view, "document.getElementById('a').click()");
        QVERIFY(next.wait(20000));
        QCOMPARE(view.url(), serverUrl("/other"));
    }

    void failedLoadIsReported()
    {
        WebView view;
        RecordingDelegate delegate;
        view.setDelegate(&delegate);
        QSignalSpy failed(&view, &WebView::loadFailed);
        // Nothing listens on that port, so the load fails quickly.
        view.load(closedPortUrl());
        QVERIFY(failed.wait(20000));
        QCOMPARE(delegate.failures.size(), 1);
        QVERIFY(!delegate.failures.first().isEmpty());
        // A failed load reports no finish.
        QCOMPARE(delegate.finished, 0);
    }

    // A page that cannot be loaded shows the client's own message, not the engine's English error
    // page; the next page that loads takes it away.
    void aFailedPageShowsTheClientsMessage()
    {
        QWidget window;
        WebView *view = shownView(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy failed(view, &WebView::loadFailed);
        view->load(closedPortUrl());
        QVERIFY(failed.wait(20000));
        QCOMPARE(view->failureText(), WebView::kLoadFailedText);
        const auto *message = view->findChild<QLabel *>();
        QVERIFY(message && message->isVisible() && message->text() == WebView::kLoadFailedText);
        // The message label covers the whole view.
        QCOMPARE(message->geometry(), view->rect());
        const QString shown = run(*view, "document.body ? document.body.innerText : ''").toString();
        // The page's body text is checked for pieces of the engine's error text, and printed in
        // full if one turns up.
        QVERIFY2(!shown.contains("reached") && !shown.contains("ERR_"), qPrintable(shown));
        loadPage(*view, "/page");
        // A successful load clears the failure text and hides the label.
        QCOMPARE(view->failureText(), QString());
        QVERIFY(!message->isVisible());
    }

    // As root the engine needs its sandbox off, which only the reader does: without that, the view
    // says why in place of every page and never starts the engine (which would end the process).
    void asRootWithTheSandboxOnThePageSaysWhy()
    {
        // Skipped unless the effective user is root.
        if (::geteuid() != 0)
            QSKIP("only a run as root has the sandbox problem");
        // The environment is saved, changed only around the first view, and restored before the
        // second view is made.
        const QByteArray disable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        // Replacing the flags leaves only --disable-gpu and drops any other flag the run was
        // given.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        auto view = std::make_unique<WebView>();
        RecordingDelegate delegate;
        view->setDelegate(&delegate);
        view->load(serverUrl("/page"));
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", disable);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        // Checked after the environment is restored: the text the view settled on stays.
        QCOMPARE(view->unavailableText(), WebView::kRunningAsRootText);
        QCOMPARE(view->inputWidget(), nullptr);
        // The delegate receives the same text as a failure.
        QCOMPARE(delegate.failures, QStringList{WebView::kRunningAsRootText});
        // With the sandbox turned off by the reader, pages show.
        WebView allowed;
        QCOMPARE(allowed.unavailableText(), QString());
        loadPage(allowed, "/page");
    }

    // The engine keeps its profile in the data folder of the run, once: nothing in the desktop's own
    // data folder.
    void theProfileLivesInTheDataFolder()
    {
        WebView view;
        loadPage(view, "/page");
        // Writing local storage and a one-hour cookie gives the profile data to store.
        run(view, "localStorage.setItem('k', 'v'); document.cookie = 'c=1; max-age=3600'; 1");
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Nothing may be created under the desktop's own data folder.
        QVERIFY2(!QFileInfo::exists(desktop + "/QtWebEngine"), qPrintable(desktop));
        QDirIterator stored(DataFolder::webEngineStorage(), {"user_prefs.json"}, QDir::Files,
                            QDirIterator::Subdirectories);
        QVERIFY(stored.hasNext());
        // Exactly one WebEngine directory exists in the run's folder.
        QCOMPARE(QDir(m_folder->path()).entryList({"*WebEngine*"}, QDir::Dirs), QStringList{"WebEngine"});
    }

    // Qt's own texts, the engine's context menu among them, are in Chinese.
    void toolkitTextsAreChinese()
    {
        QVERIFY(Translations::installToolkit());
        QCOMPARE(QCoreApplication::translate("RenderViewContextMenuQt", "Copy"), QStringLiteral("复制"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }

    // A right-click on the page offers what works in the client: copying and selecting, never going
    // back or forward, reloading, saving, the page's source or new windows and tabs.
    void contextMenuOffersWhatWorks_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("offered");
        // Expected texts go through the menu's own translation context, so they match whichever
        // language is installed.
        const auto menu = [](const char *text) {
            return QCoreApplication::translate("RenderViewContextMenuQt", text);
        };
        // A blank spot: nothing selected and no link under the pointer.
        QTest::newRow("blank page") << "" << false << QStringList{menu("Select all")};
        QTest::newRow("selected text") << "text" << true << QStringList{menu("Copy"), menu("Select all")};
        QTest::newRow("link") << "link" << false
                              << QStringList{menu("Copy link address"), menu("Select all")};
    }
    void contextMenuOffersWhatWorks()
    {
        QFETCH(QString, at);
        QFETCH(bool, selected);
        QFETCH(QStringList, offered);
        QWidget window;
        WebView *view = shownView(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        loadPage(*view, "/menu");
        // Clicks have to go to inputWidget, so the wait lasts until it is a separate child rather
        // than the view itself.
        WAIT_VERIFY(view->inputWidget() != nullptr && view->inputWidget() != view);
        // The renderer takes input once it draws the page: wait for two animation frames, so that a
        // busy machine's slow first frame cannot swallow the click.
        run(*view, "window.framesDrawn = 0; (function count() { if (++window.framesDrawn < 3) "
                   "requestAnimationFrame(count); })(); 1");
        // The starting call raises framesDrawn to 1, and two animation-frame callbacks raise it to
        // 3.
        WAIT_VERIFY(run(*view, "window.framesDrawn").toInt() >= 3);
        if (selected)
            run(*view, "getSelection().selectAllChildren(document.getElementById('text')); 1");
        // (300, 500) lies below both placed elements on the 375x600 view, so it hits blank page.
        QPoint point(300, 500);
        if (!at.isEmpty()) {
            const QVariantList box =
                run(*view, QString("var r = document.getElementById('%1').getBoundingClientRect();"
                                   "[r.left + r.width / 2, r.top + r.height / 2]")
                               .arg(at))
                    .toList();
            QCOMPARE(box.size(), 2);
            // The centre of the element's box, truncated to whole pixels.
            point = QPoint(box.at(0).toInt(), box.at(1).toInt());
        }
        QWidget *input = view->inputWidget();
        QTest::mouseClick(input, Qt::RightButton, {}, point);
        QMenu *menu = nullptr;
        WAIT_VERIFY((menu = shownMenu()) != nullptr);
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            // Hidden actions and separators are left out of the comparison.
            if (!action->isSeparator() && action->isVisible())
                texts << action->text();
        }
        // Closed before comparing, so a failed comparison does not leave the menu open.
        menu->close();
        QCOMPARE(texts, offered);
        WAIT_VERIFY(!shownMenu());
    }

    void mouseOverThePageIsReported()
    {
        QWidget window;
        WebView *view = shownView(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        loadPage(*view, "/page");
        WAIT_VERIFY(view->inputWidget() != nullptr && view->inputWidget() != view);
        QSignalSpy pointer(view, &WebView::pointerEvent);
        QWidget *input = view->inputWidget();
        QTest::mousePress(input, Qt::LeftButton, {}, QPoint(200, 300));
        QTest::mouseMove(input, QPoint(150, 300));
        QTest::mouseRelease(input, Qt::LeftButton, {}, QPoint(100, 300));
        // Press, move and release each yield one pointerEvent carrying the event type and
        // position.
        WAIT_COMPARE(pointer.count(), 3);
        QCOMPARE(pointer.at(0).at(0).value<QEvent::Type>(), QEvent::MouseButtonPress);
        QCOMPARE(pointer.at(0).at(1).toPointF(), QPointF(200, 300));
        QCOMPARE(pointer.at(1).at(0).value<QEvent::Type>(), QEvent::MouseMove);
        QCOMPARE(pointer.at(2).at(0).value<QEvent::Type>(), QEvent::MouseButtonRelease);
        QCOMPARE(pointer.at(2).at(1).toPointF(), QPointF(100, 300));
    }

    // A page that joins a shown window keeps the window's native window (the same window handle and id,
    // so a window manager leaves the window where it is) and shows in what the window puts on screen.
    void aPageJoinsAShownWindowAsItIs()
    {
        QWidget window;
        window.resize(375, 667);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Handle, id and surface type are taken before the view is added, for comparison
        // afterwards.
        QWindow *const handle = window.windowHandle();
        const WId id = window.winId();
        const QSurface::SurfaceType surfaceType = handle->surfaceType();
        auto *view = new WebView(&window);
        view->setGeometry(0, 100, 375, 500);
        view->show();
        loadPage(*view, "/blue");
        const QColor blue(0x20, 0x80, 0xff);
        // (187, 350) lies inside the view's area (y 100 to 600). Grabbing the native window checks
        // that the page shows in what the window itself puts on screen.
        WAIT_VERIFY(window.screen()->grabWindow(window.winId()).toImage().pixelColor(187, 350) == blue);
        QCOMPARE(window.windowHandle(), handle);
        QCOMPARE(window.winId(), id);
        QCOMPARE(handle->surfaceType(), surfaceType);
    }

    // Drops the test folder after all slots have run.
    void cleanupTestCase() { m_folder.reset(); }
};

int main(int argc, char *argv[])
{
    // Must run before QApplication is constructed.
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestWebView test;
    // qExec is called directly because the preparation step has to run before the application
    // exists.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webview.moc"
