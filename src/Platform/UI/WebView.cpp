#include "WebView.h"

#include "GestureArena.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Plugins.h"
#include "UI/WebViewBackend.h"
#include "UI/WebViewBackendFactory.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace {
WebViewBackendFactory *engineFactory()
{
    return qobject_cast<WebViewBackendFactory *>(Plugins::instance(QStringLiteral("newsclient_webengine")));
}
} // namespace

WebView::WebView(QWidget *parent) : QWidget(parent)
{
    // The page's text and scroll bars take drags themselves; the touchpad's swipe serves over it.
    GestureArena::setHandlesOwnDrags(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (WebViewBackendFactory *factory = engineFactory()) {
        m_backend.reset(
            factory->createBackend(this, this, DataFolder::webEngineStorage(), DataFolder::webEngineCache()));
        layout->addWidget(m_backend->widget());
    } else {
        m_unavailableLabel = new QLabel(tr("网页无法显示"), this);
        m_unavailableLabel->setTextFormat(Qt::PlainText);
        m_unavailableLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_unavailableLabel);
    }
}

WebView::~WebView()
{
    // The backend's widget goes before the QWidget base deletes the remaining children.
    m_backend.reset();
}

void WebView::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine reports its graphics context at debug level when it starts; a healthy run of the
    // client writes nothing. QT_LOGGING_RULES still turns the report on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\n"
                                                    "qt.webenginecontext.info=false"));
}

bool WebView::isEngineAvailable()
{
    return engineFactory() != nullptr;
}

bool WebView::isLoadableScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("data") || scheme == QLatin1String("about");
}

void WebView::load(const QUrl &url)
{
    if (m_backend)
        m_backend->load(url);
    else if (m_delegate)
        m_delegate->didFailLoad(this, m_unavailableLabel->text());
}

void WebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    if (m_backend)
        m_backend->loadHtml(html, baseUrl);
    else if (m_delegate)
        m_delegate->didFailLoad(this, m_unavailableLabel->text());
}

void WebView::reload()
{
    if (m_backend)
        m_backend->reload();
}

void WebView::stop()
{
    if (m_backend)
        m_backend->stop();
}

QUrl WebView::url() const
{
    return m_backend ? m_backend->url() : QUrl();
}

QString WebView::title() const
{
    return m_backend ? m_backend->title() : QString();
}

bool WebView::isLoading() const
{
    return m_backend && m_backend->isLoading();
}

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result)
{
    if (!m_backend) {
        if (result)
            result(QVariant());
        return;
    }
    QPointer<WebView> self(this);
    m_backend->evaluateJavaScript(script, [self, result = std::move(result)](const QVariant &value) {
        if (self && result)
            result(value);
    });
}

QWidget *WebView::inputWidget() const
{
    return m_backend ? m_backend->inputWidget() : nullptr;
}

bool WebView::backendShouldStartLoad(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const bool wanted = !m_delegate || m_delegate->shouldStartLoad(this, url, type, isMainFrame);
    return wanted && isLoadableScheme(url);
}

void WebView::backendLoadStarted()
{
    QPointer<WebView> self(this);
    if (m_delegate)
        m_delegate->didStartLoad(this);
    if (self)
        emit loadStarted();
}

void WebView::backendLoadFinished(bool ok, const QString &error)
{
    QPointer<WebView> self(this);
    if (ok) {
        if (m_delegate)
            m_delegate->didFinishLoad(this);
        if (self)
            emit loadFinished();
    } else {
        if (m_delegate)
            m_delegate->didFailLoad(this, error);
        if (self)
            emit loadFailed(error);
    }
}

void WebView::backendTitleChanged(const QString &title)
{
    QPointer<WebView> self(this);
    if (m_delegate)
        m_delegate->titleChanged(this, title);
    if (self)
        emit titleChanged(title);
}

void WebView::backendUrlChanged(const QUrl &url)
{
    emit urlChanged(url);
}

void WebView::backendMouseEvent(QEvent::Type type, const QPointF &position, qint64 timestamp)
{
    QPointF mapped = position;
    if (m_backend)
        mapped = m_backend->widget()->mapTo(this, position);
    emit pointerEvent(type, mapped, timestamp);
}
