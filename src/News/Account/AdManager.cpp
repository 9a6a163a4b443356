/*
 * Implements the shared set-up store and the walls' string helpers. applySetUp checks an answer
 * completely before changing anything, then writes every field it accepts. userTag and the WAPS
 * signing functions are static and read none of the stored values.
 */
#include "AdManager.h"

#include "Common/NSString+MD5.h"
#include "Common/PointsClient.h"
#include "Foundation/Json.h"

#include <QJsonObject>

#include <cmath>
#include <cstdio>

AdManager *AdManager::sharedInstance()
{
    // A function-local static: made on the first call and the same object for the process.
    static AdManager manager;
    return &manager;
}

bool AdManager::applySetUp(const QJsonValue &answer)
{
    if (!answer.isObject() || PointsClient::code(answer) != 1)
        return false;
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    if (!data.isObject())
        return false;
    const QJsonObject values = data.toObject();
    const double scale = Json::number(values.value(QStringLiteral("scale")));
    money = values.value(QStringLiteral("money"));
    // A scale too large for single precision becomes infinite when narrowed (1e39 does) and is
    // stored as 0.
    pointScale = std::isfinite(float(scale)) ? float(scale) : 0;
    const QJsonValue names = values.value(QStringLiteral("channels"));
    if (names.isString() && !names.toString().isEmpty())
        channels = names.toString().split(QLatin1Char(','));
    const QJsonValue ip = values.value(QStringLiteral("ip"));
    if (ip.isString() && !ip.toString().isEmpty())
        ipAddress = ip.toString();
    return true;
}

QString AdManager::userTag(const QString &uid, float pointScale)
{
    // printf's rounding of the single-precision value (0.125 gives "0.12"), as the walls read the tag.
    char scale[64];
    std::snprintf(scale, sizeof scale, "%.2f", double(pointScale));
    return uid + QLatin1Char(',') + QString::fromLatin1(scale);
}

QString AdManager::wapsSignedText(const QVariantMap &parameters)
{
    // QVariantMap keeps its keys in QString order, which compares character codes.
    QStringList pairs;
    // Keys are compared by character code, so "Time" sorts before "app_id" ('T' is 84 and 'a' is
    // 97), giving "Time=…&app_id=…".
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + Json::string(QJsonValue::fromVariant(it.value()));
    return pairs.join(QLatin1Char('&'));
}

QString AdManager::wapsSignature(const QVariantMap &parameters)
{
    return Digest::md5(wapsSignedText(parameters));
}
