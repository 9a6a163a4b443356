#pragma once

#include "UI/WebViewBackendFactory.h"

#include <QHash>
#include <QObject>

class QWebEngineProfile;

// The plugin object: makes web view backends on Qt WebEngine, all sharing one persistent profile
// ("newsclient") per storage folder.
class WebEnginePlugin : public QObject, public WebViewBackendFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewBackendFactory_iid)
    Q_INTERFACES(WebViewBackendFactory)
public:
    WebViewBackend *createBackend(QWidget *parent, WebViewBackendClient *client, const QString &storagePath,
                                  const QString &cachePath) override;

private:
    QWebEngineProfile *profile(const QString &storagePath, const QString &cachePath);

    QHash<QString, QWebEngineProfile *> m_profiles;
};
