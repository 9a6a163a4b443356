#pragma once

#include <QWebEnginePage>

class WebViewBackendClient;

// The page of one web view: every navigation request goes to the client for the decision. Unknown
// schemes are let through to that decision (the client declines them), so nothing is handed to the
// desktop. Links that ask for a new window are treated as links of this page. A page that cannot be
// loaded shows nothing of the engine's (its error page is off): the web view shows the client's own
// message. The page's console lines are debug messages of "newsclient.webengine".
class WebEnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    WebEnginePage(QWebEngineProfile *profile, WebViewBackendClient *client, QObject *parent);
    // Loads url, a link the client has already accepted, without asking again.
    void loadApproved(const QUrl &url);
    // The engine still reports the start and stop of a main-frame navigation that was declined;
    // these tell such reports apart from the page's own loads.
    bool isDeclined(const QUrl &url) const;
    void forgetDeclined(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    WebViewBackendClient *m_client;
    QUrl m_approved;
    QList<QUrl> m_declined;
};
