#pragma once

#include "UI/WebViewBackendClient.h"
#include "UI/WebViewDelegate.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class WebViewBackend;

// A web page on screen. The engine (Qt WebEngine) sits in a plugin that is loaded when the first
// WebView is made, so that merely starting the client never loads it.
//
// Navigation: every navigation of the page goes to the delegate's shouldStartLoad(); whatever it
// answers, schemes other than http, https, data and about are declined, so a link such as
// "show-img://..." reaches the delegate but never the desktop.
//
// main() must call prepareApplication() before the QApplication is made (it shares the OpenGL
// contexts that the engine needs when it is loaded later; it costs nothing).
class WebView : public QWidget, private WebViewBackendClient
{
    Q_OBJECT
public:
    using NavigationType = WebViewDelegate::NavigationType;

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    // What the view shows in place of a page: no engine could be loaded; the client runs as root
    // with the engine's sandbox on (the engine would end the process); a page could not be loaded.
    static const QString kUnavailableText;
    static const QString kRunningAsRootText;
    static const QString kLoadFailedText;

    static void prepareApplication();
    // Whether the web-engine plugin could be loaded (tries to load it).
    static bool isEngineAvailable();
    // Whether the scheme of url is one a web view ever loads (http, https, data, about).
    static bool isLoadableScheme(const QUrl &url);

    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }
    WebViewDelegate *delegate() const { return m_delegate; }

    void load(const QUrl &url);
    void loadHtml(const QString &html, const QUrl &baseUrl = QUrl());
    void reload();
    void stop();
    QUrl url() const;
    QString title() const;
    bool isLoading() const;
    // Runs script in the page; result gets its value (an invalid QVariant when there is none). The
    // result is not called once this view is gone.
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result = {});
    // Scrolls the page as the list keys scroll a list, whether or not the page has the focus: by dy
    // points (up when negative), or to its top or its bottom.
    void scrollPageBy(qreal dy);
    void scrollPageToEdge(bool bottom);

    // The widget that receives the page's mouse events (for tests that tap the page).
    QWidget *inputWidget() const;
    // The message shown over a page that could not be loaded (empty while none is shown), and the one
    // shown in place of every page when there is no engine (empty when there is one).
    QString failureText() const;
    QString unavailableText() const;
    // While the message of a failed page shows: takes it away and loads that page again (a click on the
    // message does the same); false, doing nothing, otherwise.
    bool retryFailedLoad();

signals:
    void loadStarted();
    void loadFinished();
    void loadFailed(const QString &error);
    void titleChanged(const QString &title);
    void urlChanged(const QUrl &url);
    // A mouse press, move or release on the page (position in this view's coordinates), so that the
    // owner can follow a pan over the page.
    void pointerEvent(QEvent::Type type, const QPointF &position, qint64 timestamp);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool backendShouldStartLoad(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void backendLoadStarted() override;
    void backendLoadFinished(bool ok, const QString &error) override;
    void backendTitleChanged(const QString &title) override;
    void backendUrlChanged(const QUrl &url) override;
    void backendMouseEvent(QEvent::Type type, const QPointF &position, qint64 timestamp) override;

    std::unique_ptr<WebViewBackend> m_backend;
    WebViewDelegate *m_delegate = nullptr;
    QLabel *m_unavailableLabel = nullptr;
    QLabel *m_failureLabel = nullptr;
    // The last main-frame page the view set out to load: what a retry loads.
    QUrl m_mainFrameUrl;
    // A press on the failure message, to tell a click from a drag.
    bool m_messagePressed = false;
    QPointF m_messagePressAt;
};
