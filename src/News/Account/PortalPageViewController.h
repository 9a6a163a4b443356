#pragma once

#include "UI/ViewController.h"
#include "UI/WebView.h"
#include "UI/WebViewDelegate.h"

#include <QPointer>
#include <QUrl>

// A screen showing one page of the portal in a web view: the about, feedback and contribution pages.
// The page is loaded by the web view itself with a plain request (no application id, no offline copy).
// A page that fails to load shows the tap-to-retry view "加载失败，点击重试", whose tap loads it
// again. The page gets no bridge to the client: it can only navigate within the web view (http and
// https; other schemes are declined by the web view).
class PortalPageViewController : public ViewController, private WebViewDelegate
{
    Q_OBJECT
public:
    explicit PortalPageViewController(const QUrl &url, QObject *parent = nullptr);

    WebView *webView() const { return m_webView; }
    QUrl url() const { return m_url; }
    // Loads the page again (the retry view's action).
    void reload();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void didStartLoad(WebView *webView) override;
    void didFinishLoad(WebView *webView) override;
    void didFailLoad(WebView *webView, const QString &error) override;

    QPointer<WebView> m_webView;
    QUrl m_url;
};
