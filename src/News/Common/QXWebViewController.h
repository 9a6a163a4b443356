#pragma once

#include "UI/ViewController.h"
#include "UI/WebView.h"
#include "UI/WebViewDelegate.h"

#include <QPointer>
#include <QUrl>

// The in-app web page screen (storyboard "Common", identifier "webViewController"): loads its url,
// shows a spinner while loading, takes the page's title when it has none, says "加载失败" when the
// page cannot be loaded, and shares the page through the share sheet.
class QXWebViewController : public ViewController, private WebViewDelegate
{
    Q_OBJECT
public:
    explicit QXWebViewController(QObject *parent = nullptr);

    WebView *webView() const { return m_webView; }
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    bool hideBarButton() const { return m_hideBarButton; }
    void setHideBarButton(bool hide) { m_hideBarButton = hide; }

    void loadPage();
    // Closes the screen's navigation controller.
    void dismiss();
    // Opens the share sheet for the page.
    void onShareButtonPressed();

    static const QStringList &sharePlatforms();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void didStartLoad(WebView *webView) override;
    void didFinishLoad(WebView *webView) override;
    void didFailLoad(WebView *webView, const QString &error) override;

    QPointer<WebView> m_webView;
    QUrl m_url;
    bool m_hideBarButton = false;
};
