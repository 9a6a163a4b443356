#pragma once

#include "UI/WebViewBackendFactory.h"

#include <QHash>
#include <QObject>

class QWebEngineProfile;

// The plugin object: makes web view backends on Qt WebEngine, all sharing one persistent profile
// ("newsclient") per storage folder.
//
// Pages are drawn by the engine in software into images that the view paints like any other widget,
// not by OpenGL into textures: a texture-drawn widget joining the main window makes Qt destroy the
// window's native window and create another (a new window id, placed anew by the window manager),
// and readying the window for it at start would cost the first list its OpenGL set-up. The window is
// phone-sized, so drawing its pages in software costs little.
class WebEnginePlugin : public QObject, public WebViewBackendFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewBackendFactory_iid)
    Q_INTERFACES(WebViewBackendFactory)
public:
    WebEnginePlugin();

    WebViewBackend *createBackend(QWidget *parent, WebViewBackendClient *client, const QString &storagePath,
                                  const QString &cachePath) override;

private:
    QWebEngineProfile *profile(const QString &storagePath, const QString &cachePath);

    QHash<QString, QWebEngineProfile *> m_profiles;
};
