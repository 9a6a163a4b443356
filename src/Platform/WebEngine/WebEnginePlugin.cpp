#include "WebEnginePlugin.h"

#include "WebEngineBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QWebEngineProfile>

namespace {
constexpr qint64 httpCacheBytes = 20 * 1024 * 1024;
}

WebEnginePlugin::WebEnginePlugin()
{
    // The engine's views are scenes of Qt Quick; the first one made takes this choice (the plugin is
    // loaded before any view exists).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

WebViewBackend *WebEnginePlugin::createBackend(QWidget *parent, WebViewBackendClient *client,
                                               const QString &storagePath, const QString &cachePath)
{
    return new WebEngineBackend(parent, client, profile(storagePath, cachePath));
}

QWebEngineProfile *WebEnginePlugin::profile(const QString &storagePath, const QString &cachePath)
{
    if (QWebEngineProfile *existing = m_profiles.value(storagePath))
        return existing;
    // A named profile starts in the engine's default place, AppDataLocation/QtWebEngine/<name>, and
    // writes its preferences there before another place can be set: the profile is made while that
    // default lies inside storagePath (AppDataLocation follows XDG_DATA_HOME), so that everything of
    // it is there from its first file on, and nothing in the desktop's data folder.
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(storagePath));
    // Owned by the application object, so that it outlives every page that uses it.
    auto *profile = new QWebEngineProfile(QStringLiteral("newsclient"), QCoreApplication::instance());
    if (hadDataHome)
        qputenv("XDG_DATA_HOME", dataHome);
    else
        qunsetenv("XDG_DATA_HOME");
    if (!profile->persistentStoragePath().startsWith(storagePath + QLatin1Char('/')))
        profile->setPersistentStoragePath(storagePath);
    profile->setCachePath(cachePath);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setHttpCacheMaximumSize(int(httpCacheBytes));
    m_profiles.insert(storagePath, profile);
    return profile;
}
