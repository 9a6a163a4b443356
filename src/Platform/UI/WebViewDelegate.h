#pragma once

#include <QString>
#include <QUrl>

class WebView;

// What a web view asks and tells its owner (the screen showing it). Every method has a default, so
// an owner overrides only what it needs. Calls arrive on the main thread, from inside the engine's
// own notifications: an owner that closes in one of them removes the view with deleteLater().
class WebViewDelegate
{
public:
    enum class NavigationType { LinkClicked, Typed, FormSubmitted, BackForward, Reload, Redirect, Other };

    virtual ~WebViewDelegate() = default;

    // Asked for every navigation of the page, its frames included. A script's "location.href = ..."
    // arrives as LinkClicked. Whatever the answer, only http, https, data and about are ever loaded.
    virtual bool shouldStartLoad(WebView *webView, const QUrl &url, NavigationType type, bool isMainFrame)
    {
        Q_UNUSED(webView)
        Q_UNUSED(url)
        Q_UNUSED(type)
        Q_UNUSED(isMainFrame)
        return true;
    }
    virtual void didStartLoad(WebView *webView) { Q_UNUSED(webView) }
    virtual void didFinishLoad(WebView *webView) { Q_UNUSED(webView) }
    virtual void didFailLoad(WebView *webView, const QString &error)
    {
        Q_UNUSED(webView)
        Q_UNUSED(error)
    }
    virtual void titleChanged(WebView *webView, const QString &title)
    {
        Q_UNUSED(webView)
        Q_UNUSED(title)
    }
};
