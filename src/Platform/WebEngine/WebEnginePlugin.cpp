#include "WebEnginePlugin.h"

#include "WebEngineBackend.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

namespace {
constexpr qint64 httpCacheBytes = 20 * 1024 * 1024;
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
    // Owned by the application object, so that it outlives every page that uses it.
    auto *profile = new QWebEngineProfile(QStringLiteral("newsclient"), QCoreApplication::instance());
    profile->setPersistentStoragePath(storagePath);
    profile->setCachePath(cachePath);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setHttpCacheMaximumSize(int(httpCacheBytes));
    m_profiles.insert(storagePath, profile);
    return profile;
}
