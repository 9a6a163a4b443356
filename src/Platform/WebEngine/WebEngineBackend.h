#pragma once

#include "UI/WebViewBackend.h"

#include <QObject>
#include <QPointer>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class WebEnginePage;
class WebViewBackendClient;

// One web view on a QWebEngineView. Its page decides navigations through the client; load progress,
// the title and the URL are reported to the client; mouse events of the view's input widget (its
// focus proxy) are reported too, so that the owner can follow a pan over the page. The context menu
// offers only what works in a view without a browser around it: the editing and copying actions, select
// all and the media controls, never navigation, saving, the page's source or new windows.
class WebEngineBackend : public QObject, public WebViewBackend
{
    Q_OBJECT
public:
    WebEngineBackend(QWidget *parent, WebViewBackendClient *client, QWebEngineProfile *profile);
    ~WebEngineBackend() override;

    QWidget *widget() const override;
    QWidget *inputWidget() const override;
    void load(const QUrl &url) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    void reload() override;
    void stop() override;
    QUrl url() const override;
    QString title() const override;
    bool isLoading() const override;
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void watchInputWidget();
    void showContextMenu(const QPoint &position);

    WebViewBackendClient *m_client;
    QPointer<QWebEngineView> m_view;
    // The same view as a plain object, for telling whose event the filter sees: an event can come
    // while the view is being destroyed, when it is no longer a QWebEngineView (m_view would have to
    // cast it to one).
    QPointer<QObject> m_viewObject;
    WebEnginePage *m_page = nullptr;
    QPointer<QWidget> m_watched;
    bool m_loading = false;
};
