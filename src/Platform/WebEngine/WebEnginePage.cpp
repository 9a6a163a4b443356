#include "WebEnginePage.h"

#include "UI/WebViewBackendClient.h"

#include <QLoggingCategory>
#include <QWebEngineSettings>

namespace {
Q_LOGGING_CATEGORY(lcWebEngine, "newsclient.webengine", QtInfoMsg)

WebViewDelegate::NavigationType navigationType(QWebEnginePage::NavigationType type)
{
    using T = WebViewDelegate::NavigationType;
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return T::LinkClicked;
    case QWebEnginePage::NavigationTypeTyped:
        return T::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return T::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return T::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return T::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return T::Redirect;
    default:
        return T::Other;
    }
}

// Stands for a window a link asked for: its first navigation is handed to the page that opened it,
// as a link of that page, and the stand-in goes away.
class NewWindowPage : public QWebEnginePage
{
public:
    NewWindowPage(QWebEngineProfile *profile, WebEnginePage *opener, WebViewBackendClient *client)
        : QWebEnginePage(profile, opener), m_opener(opener), m_client(client)
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false;
        if (!m_handled) {
            m_handled = true;
            if (m_client->backendShouldStartLoad(url, WebViewDelegate::NavigationType::LinkClicked, true))
                m_opener->loadApproved(url);
            deleteLater();
        }
        return false;
    }

private:
    WebEnginePage *m_opener;
    WebViewBackendClient *m_client;
    bool m_handled = false;
};
} // namespace

WebEnginePage::WebEnginePage(QWebEngineProfile *profile, WebViewBackendClient *client, QObject *parent)
    : QWebEnginePage(profile, parent), m_client(client)
{
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    // Pages come from the network: none of them may read files of this machine.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // The engine's error page is in English; the web view shows the client's own message instead.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
}

void WebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message,
                                             int lineNumber, const QString &sourceID)
{
    // What a page writes to its console is the page's business: a healthy run of the client writes
    // nothing, and QT_LOGGING_RULES="newsclient.webengine.debug=true" shows it.
    qCDebug(lcWebEngine).noquote() << QStringLiteral("js: %1 (%2:%3)").arg(message, sourceID).arg(lineNumber);
}

void WebEnginePage::loadApproved(const QUrl &url)
{
    m_approved = url;
    load(url);
}

bool WebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && !m_approved.isEmpty() && url == m_approved) {
        m_approved.clear();
        return true;
    }
    m_approved.clear();
    const bool accepted = m_client->backendShouldStartLoad(url, navigationType(type), isMainFrame);
    if (isMainFrame) {
        m_declined.removeAll(url);
        if (!accepted)
            m_declined.append(url);
    }
    return accepted;
}

bool WebEnginePage::isDeclined(const QUrl &url) const
{
    return m_declined.contains(url);
}

void WebEnginePage::forgetDeclined(const QUrl &url)
{
    m_declined.removeAll(url);
}

QWebEnginePage *WebEnginePage::createWindow(WebWindowType type)
{
    if (type == WebDialog)
        return nullptr;
    return new NewWindowPage(profile(), this, m_client);
}
