#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

// One web view's engine part, made by the web-engine plugin (see WebViewBackendFactory). It reports
// to its WebViewBackendClient and owns the engine widget it shows.
class WebViewBackend
{
public:
    virtual ~WebViewBackend() = default;

    virtual QWidget *widget() const = 0;
    // The widget that receives the page's mouse events (changes when the page's renderer is replaced).
    virtual QWidget *inputWidget() const = 0;

    virtual void load(const QUrl &url) = 0;
    virtual void loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool isLoading() const = 0;
    virtual void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result) = 0;
};
