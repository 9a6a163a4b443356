#include "WebEngineBackend.h"

#include "UI/WebViewBackendClient.h"
#include "WebEnginePage.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

WebEngineBackend::WebEngineBackend(QWidget *parent, WebViewBackendClient *client, QWebEngineProfile *profile)
    : m_client(client)
{
    m_view = new QWebEngineView(parent);
    m_page = new WebEnginePage(profile, client, m_view);
    m_view->setPage(m_page);
    m_viewObject = m_view.data();
    m_view->installEventFilter(this);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBackend::loadingChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this,
            [this](const QString &title) { m_client->backendTitleChanged(title); });
    connect(m_page, &QWebEnginePage::urlChanged, this,
            [this](const QUrl &url) { m_client->backendUrlChanged(url); });
    watchInputWidget();
}

WebEngineBackend::~WebEngineBackend()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    // The page goes with its view; both before the profile, which the application owns.
    delete m_view.data();
}

QWidget *WebEngineBackend::widget() const
{
    return m_view;
}

QWidget *WebEngineBackend::inputWidget() const
{
    if (!m_view)
        return nullptr;
    return m_view->focusProxy() ? m_view->focusProxy() : m_view.data();
}

void WebEngineBackend::load(const QUrl &url)
{
    m_page->load(url);
}

void WebEngineBackend::loadHtml(const QString &html, const QUrl &baseUrl)
{
    m_page->setHtml(html, baseUrl);
}

void WebEngineBackend::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebEngineBackend::stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

QUrl WebEngineBackend::url() const
{
    return m_page->url();
}

QString WebEngineBackend::title() const
{
    return m_page->title();
}

bool WebEngineBackend::isLoading() const
{
    return m_loading;
}

void WebEngineBackend::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result)
{
    m_page->runJavaScript(script, [result = std::move(result)](const QVariant &value) {
        if (result)
            result(value);
    });
}

void WebEngineBackend::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (m_page->isDeclined(info.url())) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            m_page->forgetDeclined(info.url());
        return;
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_loading = true;
        m_client->backendLoadStarted();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_loading = false;
        m_client->backendLoadFinished(true, QString());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_loading = false;
        m_client->backendLoadFinished(false, info.errorString());
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_loading = false;
        m_client->backendLoadFinished(false, QStringLiteral("cancelled"));
        break;
    }
}

void WebEngineBackend::watchInputWidget()
{
    QWidget *input = m_view ? m_view->focusProxy() : nullptr;
    if (input == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = input;
    if (input)
        input->installEventFilter(this);
}

bool WebEngineBackend::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewObject.data()) {
        // The view makes a new input widget whenever the page gets a new renderer.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            watchInputWidget();
        return false;
    }
    if (watched == m_watched) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPointF position = m_watched->mapTo(m_view, mouse->position());
            m_client->backendMouseEvent(event->type(), position, qint64(mouse->timestamp()));
            break;
        }
        default:
            break;
        }
    }
    return false;
}
