#include "LinkOpener.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Settings.h"

#include <QDesktopServices>

bool LinkOpener::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    const QString store = Settings::storeScheme().toLower();
    return !store.isEmpty() && scheme == store;
}

bool LinkOpener::open(const QUrl &url)
{
    if (!isAllowed(url)) {
        DebugLog::line(lcServices(),
                       QStringLiteral("link refused: scheme \"%1\"").arg(url.scheme().left(32)));
        return false;
    }
    return QDesktopServices::openUrl(url);
}
