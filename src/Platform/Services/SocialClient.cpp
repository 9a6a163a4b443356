/*
 * Holds the fixed list of share platform names, in the order the share sheet lays out its buttons,
 * and maps each name to its Chinese label.
 */
#include "SocialClient.h"

QStringList SocialClient::allPlatforms()
{
    return {QStringLiteral("wxsession"), QStringLiteral("wxtimeline"), QStringLiteral("qq"),
            QStringLiteral("qzone"),     QStringLiteral("sina"),       QStringLiteral("sms"),
            QStringLiteral("email")};
}

QString SocialClient::platformTitle(const QString &platform)
{
    if (platform == QLatin1String("wxsession"))
        return QStringLiteral("微信好友");
    if (platform == QLatin1String("wxtimeline"))
        return QStringLiteral("微信朋友圈");
    if (platform == QLatin1String("qq"))
        return QStringLiteral("QQ好友");
    if (platform == QLatin1String("qzone"))
        return QStringLiteral("QQ空间");
    if (platform == QLatin1String("sina"))
        return QStringLiteral("新浪微博");
    if (platform == QLatin1String("sms"))
        return QStringLiteral("短信");
    if (platform == QLatin1String("email"))
        return QStringLiteral("邮件");
    // Any other name, the empty one included, gives a null string, so a share-sheet button for an
    // unknown platform shows no text.
    return QString();
}
