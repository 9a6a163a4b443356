/*
 * Builds a web view that fills the screen's view once it loads and points it at the fixed URL.
 * When loading fails it swaps in a retry view; the retry action and the start of each new load
 * remove that view again.
 */
#include "PortalPageViewController.h"

#include "Common/Log.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/DebugLog.h"
#include "UI/WebView.h"

#include <QWidget>

PortalPageViewController::PortalPageViewController(const QUrl &url, QObject *parent)
    : ViewController(parent), m_url(url)
{}

void PortalPageViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_webView = new WebView(view());
    m_webView->setGeometry(view()->rect());
    m_webView->setDelegate(this);
    m_webView->show();
    m_webView->load(m_url);
}

void PortalPageViewController::viewDidLayoutSubviews()
{
    // m_webView is null until viewDidLoad, so layouts before then are skipped.
    if (m_webView)
        m_webView->setGeometry(view()->rect());
}

void PortalPageViewController::reload()
{
    if (!m_webView)
        return;
    ScreenCover::hideEmptyView(this);
    m_webView->load(m_url);
}

void PortalPageViewController::didStartLoad(WebView *)
{
    ScreenCover::hideEmptyView(this);
}

void PortalPageViewController::didFinishLoad(WebView *) {}

void PortalPageViewController::didFailLoad(WebView *, const QString &error)
{
    DebugLog::line(lcCommon(), QStringLiteral("%1: page failed to load: %2")
                                   .arg(QString::fromLatin1(metaObject()->className()), error));
    // The retry view's action calls reload(), which hides the view and loads the same URL.
    ScreenCover::showEmptyWithAction(this, &PortalPageViewController::reload);
}
