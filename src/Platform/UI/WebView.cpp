#include "WebView.h"

#include "GestureArena.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Plugins.h"
#include "UI/WebViewBackend.h"
#include "UI/WebViewBackendFactory.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <unistd.h>

namespace {
WebViewBackendFactory *engineFactory()
{
    return qobject_cast<WebViewBackendFactory *>(Plugins::instance(QStringLiteral("newsclient_webengine")));
}

// The engine ends the whole process when it starts as root with its sandbox on, and only the reader
// may turn the sandbox off (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox in
// QTWEBENGINE_CHROMIUM_FLAGS): as root without that, the engine is never started.
bool sandboxStopsTheEngine()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    const QStringList flags =
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return !flags.contains(QStringLiteral("--no-sandbox"));
}

Q_LOGGING_CATEGORY(lcEngine, "newsclient.webengine", QtInfoMsg)

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The engine's own notes that are no fault of the run: the sandbox turned off by the reader (which
// it reports at every start as root).
bool isEngineNote(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    return type == QtInfoMsg && qstrcmp(context.category, "default") == 0 &&
           message == QLatin1String("Sandboxing disabled by user.");
}

void routeEngineNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isEngineNote(type, context, message)) {
        qCDebug(lcEngine).noquote() << message;
        return;
    }
    if (QtMessageHandler previous = previousHandler())
        previous(type, context, message);
}

QLabel *messageLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(16);
    return label;
}
} // namespace

const QString WebView::kUnavailableText = QStringLiteral("网页无法显示");
const QString WebView::kRunningAsRootText =
    QStringLiteral("以 root 用户运行时网页无法显示：请以普通用户启动，或设置 QTWEBENGINE_DISABLE_SANDBOX=1");
const QString WebView::kLoadFailedText = QStringLiteral("网页加载失败，请检查网络后重试");

WebView::WebView(QWidget *parent) : QWidget(parent)
{
    // The page's text and scroll bars take drags themselves; the touchpad's swipe serves over it.
    GestureArena::setHandlesOwnDrags(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const bool asRoot = sandboxStopsTheEngine();
    if (WebViewBackendFactory *factory = asRoot ? nullptr : engineFactory()) {
        m_backend.reset(
            factory->createBackend(this, this, DataFolder::webEngineStorage(), DataFolder::webEngineCache()));
        layout->addWidget(m_backend->widget());
        // Shown over the page when it cannot be loaded: the engine's own error page is off.
        m_failureLabel = messageLabel(kLoadFailedText, this);
        m_failureLabel->setAutoFillBackground(true);
        // A click on the message loads the page again.
        m_failureLabel->setCursor(Qt::PointingHandCursor);
        m_failureLabel->installEventFilter(this);
        m_failureLabel->hide();
    } else {
        m_unavailableLabel = messageLabel(asRoot ? kRunningAsRootText : kUnavailableText, this);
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
    // A healthy run writes nothing: the engine's notes go to the debug category
    // "newsclient.webengine", shown by QT_LOGGING_RULES="newsclient.webengine.debug=true".
    static const bool routed = [] {
        previousHandler() = qInstallMessageHandler(routeEngineNotes);
        return true;
    }();
    Q_UNUSED(routed)
    // The engine's own log (graphics failures it recovers from, among others) goes straight to the
    // standard error, past Qt's message handler: it is kept to fatal errors unless the debug category
    // "newsclient.webengine" is on.
    if (!lcEngine().isDebugEnabled()) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--log-level")) {
            flags.append(flags.isEmpty() ? "" : " ").append("--log-level=3");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
    }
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

void WebView::scrollPageBy(qreal dy)
{
    evaluateJavaScript(QStringLiteral("window.scrollBy(0, %1);").arg(dy));
}

void WebView::scrollPageToEdge(bool bottom)
{
    evaluateJavaScript(bottom ? QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight);")
                              : QStringLiteral("window.scrollTo(0, 0);"));
}

void WebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_failureLabel)
        m_failureLabel->setGeometry(rect());
}

QString WebView::failureText() const
{
    return m_failureLabel && m_failureLabel->isVisibleTo(this) ? m_failureLabel->text() : QString();
}

QString WebView::unavailableText() const
{
    return m_unavailableLabel ? m_unavailableLabel->text() : QString();
}

bool WebView::retryFailedLoad()
{
    if (!m_backend || failureText().isEmpty())
        return false;
    m_failureLabel->hide();
    m_messagePressed = false;
    if (m_mainFrameUrl.isValid() && !m_mainFrameUrl.isEmpty())
        m_backend->load(m_mainFrameUrl);
    else
        m_backend->reload();
    return true;
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_failureLabel)
        return QWidget::eventFilter(watched, event);
    // A click: a left press and its release on the message, the pointer never further than a drag's
    // start distance from the press. The second press of a double-click is no new click.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_messagePressed = mouse->button() == Qt::LeftButton;
        m_messagePressAt = mouse->position();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_messagePressed &&
            (mouse->position() - m_messagePressAt).manhattanLength() > QApplication::startDragDistance())
            m_messagePressed = false;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = m_messagePressed && mouse->button() == Qt::LeftButton &&
                           m_failureLabel->rect().contains(mouse->position().toPoint());
        m_messagePressed = false;
        if (click)
            retryFailedLoad();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        m_messagePressed = false;
        return true;
    default:
        return false;
    }
}

QWidget *WebView::inputWidget() const
{
    return m_backend ? m_backend->inputWidget() : nullptr;
}

bool WebView::backendShouldStartLoad(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const bool wanted = !m_delegate || m_delegate->shouldStartLoad(this, url, type, isMainFrame);
    const bool loads = wanted && isLoadableScheme(url);
    if (loads && isMainFrame)
        m_mainFrameUrl = url;
    return loads;
}

void WebView::backendLoadStarted()
{
    if (m_failureLabel)
        m_failureLabel->hide();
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
        // A load the reader or the client stopped is no failure to show.
        if (m_failureLabel && error != QLatin1String("cancelled")) {
            m_failureLabel->setGeometry(rect());
            m_failureLabel->raise();
            m_failureLabel->show();
        }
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
