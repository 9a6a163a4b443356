/*
 * Registers a web page screen with the storyboard. viewDidLoad creates a WebView, sizes it to the
 * view and loads m_url, and each layout pass keeps it filling the view. As the web view's
 * delegate, the screen shows a progress HUD while a page loads and hides it when the load ends or
 * fails. After a load it fills an empty title from document.title. The close button, the script
 * result and the share sheet can all outlive the screen, so their callbacks hold a QPointer and do
 * nothing once the screen is gone.
 */
#include "QXWebViewController.h"

#include "UIViewController+AAAHUD.h"

#include "Foundation/Settings.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationItem.h"
#include "UI/StatusBar.h"
#include "UI/Storyboard.h"
#include "UI/WebView.h"

#include <QWidget>

namespace {
// This runs once during static initialisation so the storyboard can build the screen from its
// identifier; the bool exists only to force the lambda to run.
[[maybe_unused]] const bool registeredQXWebViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Common"), QStringLiteral("webViewController"),
                               [] { return new QXWebViewController; });
    return true;
}();
} // namespace

QXWebViewController::QXWebViewController(QObject *parent) : ViewController(parent) {}

const QStringList &QXWebViewController::sharePlatforms()
{
    static const QStringList platforms{QStringLiteral("wxsession"), QStringLiteral("wxtimeline"),
                                       QStringLiteral("qq"),        QStringLiteral("qzone"),
                                       QStringLiteral("sms"),       QStringLiteral("email")};
    return platforms;
}

void QXWebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_webView = new WebView(view());
    m_webView->setGeometry(view()->rect());
    m_webView->setDelegate(this);
    loadPage();
}

void QXWebViewController::viewDidLayoutSubviews()
{
    // m_webView is null before viewDidLoad, and the QPointer also becomes null if the web view is
    // destroyed.
    if (m_webView)
        m_webView->setGeometry(view()->rect());
}

void QXWebViewController::loadPage()
{
    // Nothing loads before viewDidLoad creates the web view, so a url set earlier is loaded there;
    // calling loadPage later loads whatever m_url holds now.
    if (m_webView && m_url.isValid() && !m_url.isEmpty())
        m_webView->load(m_url);
}

void QXWebViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    StatusBar::setStyle(StatusBar::Light);
    if (m_hideBarButton)
        return;
    const QPointer<QXWebViewController> guard = this;
    navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(QStringLiteral("关闭"), BarButtonItem::Done, [guard] {
            if (guard)
                guard->dismiss();
        }));
}

void QXWebViewController::dismiss()
{
    dismissViewControllerAnimated(true);
}

void QXWebViewController::didStartLoad(WebView *)
{
    Feedback::showProgressHUD(this);
}

void QXWebViewController::didFinishLoad(WebView *webView)
{
    if (title().isEmpty()) {
        const QPointer<QXWebViewController> guard = this;
        webView->evaluateJavaScript(QStringLiteral("document.title"), [guard](const QVariant &result) {
            // The title is checked again because one may have been set while the script ran; a
            // result that is not a string is ignored.
            if (guard && guard->title().isEmpty() && result.typeId() == QMetaType::QString)
                guard->setTitle(result.toString());
        });
    }
    Feedback::hideHUD(this);
}

void QXWebViewController::didFailLoad(WebView *, const QString &)
{
    // The web view says that the page could not be loaded, and loads it again on a click or F5.
    Feedback::hideAllHUDs(this);
}

void QXWebViewController::onShareButtonPressed()
{
    SocialClient::ShareContent content;
    content.image = QStringLiteral("share-icon");
    const QPointer<QXWebViewController> guard = this;
    Services::social()->presentShareSheet(
        view(), content, sharePlatforms(),
        [guard](const QString &platform, SocialClient::ShareContent &share) {
            if (!guard)
                return;
            const QString title = guard->title();
            // This shares the page the web view shows now, which may differ from m_url after
            // following links; m_url is the fallback when the web view has no url.
            const QUrl page = guard->m_webView && !guard->m_webView->url().isEmpty() ? guard->m_webView->url()
                                                                                     : guard->m_url;
            share.title = title;
            if (platform == QLatin1String("wxsession") || platform == QLatin1String("wxtimeline") ||
                platform == QLatin1String("qq") || platform == QLatin1String("qzone")) {
                share.url = page;
                return;
            }
            if (platform == QLatin1String("sina"))
                StatusBar::setStyle(StatusBar::Default);
            share.text = QStringLiteral("%1 %2").arg(title, page.toString());
        },
        {});
}
