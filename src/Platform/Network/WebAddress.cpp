/*
 * Tells whether a URL, or text parsed strictly as one, is an http or https address with a host.
 */
#include "WebAddress.h"

bool WebAddress::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool WebAddress::isWebAddress(const QString &text)
{
    return isWebAddress(QUrl(text, QUrl::StrictMode));
}
