/*
 * Fills a share from a news item's data. The four listed platforms get the mobile link as the URL
 * and the summary as the text; any other platform gets the two joined into the text.
 */
#include "ItemShare.h"

#include "Foundation/Json.h"

#include <QJsonValue>

void ItemShare::fill(const QString &platform, SocialClient::ShareContent &share, const QString &title,
                     const QVariantMap &newsData)
{
    const QString link = Json::string(QJsonValue::fromVariant(newsData.value(QStringLiteral("murl"))));
    const QString text = Json::string(QJsonValue::fromVariant(newsData.value(QStringLiteral("description"))));
    share.title = title;
    if (platform == QLatin1String("wxsession") || platform == QLatin1String("wxtimeline") ||
        platform == QLatin1String("qq") || platform == QLatin1String("qzone")) {
        share.url = QUrl(link);
        share.text = text;
        return;
    }
    // They are joined with nothing between them: summary "ab" and link "cd" give "abcd".
    share.text = text + link;
}
