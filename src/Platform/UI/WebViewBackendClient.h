#pragma once

#include "UI/WebViewDelegate.h"

#include <QEvent>
#include <QPointF>
#include <QString>
#include <QUrl>

// The side of a web view that its engine backend reports to (implemented by WebView). The backend
// lives in the web-engine plugin, so this is a plain interface without Qt meta-objects.
class WebViewBackendClient
{
public:
    // The final decision on a navigation (the delegate's answer and the scheme rule).
    virtual bool backendShouldStartLoad(const QUrl &url, WebViewDelegate::NavigationType type,
                                        bool isMainFrame) = 0;
    virtual void backendLoadStarted() = 0;
    virtual void backendLoadFinished(bool ok, const QString &error) = 0;
    virtual void backendTitleChanged(const QString &title) = 0;
    virtual void backendUrlChanged(const QUrl &url) = 0;
    // A mouse press, move or release on the page, position in the backend widget's coordinates.
    virtual void backendMouseEvent(QEvent::Type type, const QPointF &position, qint64 timestamp) = 0;

protected:
    ~WebViewBackendClient() = default;
};
