#include "WebEngineBackend.h"

#include "UI/WebViewBackendClient.h"
#include "WebEnginePage.h"

#include <QAction>
#include <QChildEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace {
// The actions of the engine's menu that work here: they act on the page itself or copy to the
// clipboard. Going back and forward, reloading, saving, downloading, the page's source and links in new
// windows or tabs have no place in the client (or would open the page again as another screen).
bool worksInClient(QWebEnginePage::WebAction action)
{
    switch (action) {
    case QWebEnginePage::Cut:
    case QWebEnginePage::Copy:
    case QWebEnginePage::Paste:
    case QWebEnginePage::PasteAndMatchStyle:
    case QWebEnginePage::Undo:
    case QWebEnginePage::Redo:
    case QWebEnginePage::SelectAll:
    case QWebEnginePage::Unselect:
    case QWebEnginePage::CopyLinkToClipboard:
    case QWebEnginePage::CopyImageToClipboard:
    case QWebEnginePage::CopyImageUrlToClipboard:
    case QWebEnginePage::CopyMediaUrlToClipboard:
    case QWebEnginePage::ToggleMediaControls:
    case QWebEnginePage::ToggleMediaLoop:
    case QWebEnginePage::ToggleMediaPlayPause:
    case QWebEnginePage::ToggleMediaMute:
        return true;
    default:
        return false;
    }
}

// Drops every action of the menu that is not one of page's actions that work here, then the
// separators left at either end or next to each other; "select all" is always offered (a click on the
// page's plain text would otherwise bring no menu).
void keepWorkingActions(QMenu *menu, QWebEnginePage *page)
{
    QList<QAction *> working;
    for (int i = 0; i < QWebEnginePage::WebActionCount; ++i) {
        const auto action = QWebEnginePage::WebAction(i);
        if (worksInClient(action))
            working << page->action(action);
    }
    bool lastWasSeparator = true;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() ? lastWasSeparator : !working.contains(action)) {
            menu->removeAction(action);
            continue;
        }
        lastWasSeparator = action->isSeparator();
    }
    const QList<QAction *> left = menu->actions();
    if (!left.isEmpty() && left.last()->isSeparator())
        menu->removeAction(left.last());
    QAction *selectAll = page->action(QWebEnginePage::SelectAll);
    if (!menu->actions().contains(selectAll)) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        menu->addAction(selectAll);
    }
}
} // namespace

WebEngineBackend::WebEngineBackend(QWidget *parent, WebViewBackendClient *client, QWebEngineProfile *profile)
    : m_client(client)
{
    m_view = new QWebEngineView(parent);
    m_page = new WebEnginePage(profile, client, m_view);
    m_view->setPage(m_page);
    m_viewObject = m_view.data();
    m_view->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &WebEngineBackend::showContextMenu);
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

void WebEngineBackend::showContextMenu(const QPoint &position)
{
    if (!m_view)
        return;
    QMenu *menu = m_view->createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    keepWorkingActions(menu, m_page);
    menu->popup(m_view->mapToGlobal(position));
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
