#pragma once

#include <QtPlugin>

class QString;
class QWidget;
class WebViewBackend;
class WebViewBackendClient;

// The interface of the web-engine plugin (src/Platform/WebEngine), loaded by WebView when the first
// web view is made, so that starting the client does not load the engine.
class WebViewBackendFactory
{
public:
    virtual ~WebViewBackendFactory() = default;
    // A backend whose widget is a child of parent. storagePath holds the engine's persistent profile
    // (cookies, local storage), cachePath its HTTP cache.
    virtual WebViewBackend *createBackend(QWidget *parent, WebViewBackendClient *client,
                                          const QString &storagePath, const QString &cachePath) = 0;
};

#define WebViewBackendFactory_iid "org.newsclient.WebViewBackendFactory/1.1"
Q_DECLARE_INTERFACE(WebViewBackendFactory, WebViewBackendFactory_iid)
