/*
 * Fills a WAPS offer-wall row from one task dictionary and works out its reward from the shared
 * AdManager point scale.
 */
#include "WAPSCell.h"

#include "Account/AdManager.h"

#include "Foundation/Json.h"

#include <QJsonValue>

WAPSCell::WAPSCell() : OfferWallCell(QStringLiteral("WAPSCell")) {}

double WAPSCell::reward(const QVariantMap &item, float pointScale)
{
    // A decimal number times the single-precision scale, in double precision.
    return Json::number(QJsonValue::fromVariant(item.value(QStringLiteral("points")))) * double(pointScale);
}

void WAPSCell::bindData(const QVariantMap &item)
{
    // The icon address goes through text without unescaping, unlike the three texts below it.
    iconImageV()->setImageWithURL(text(item.value(QStringLiteral("app_icon"))));
    titleLabel()->setText(unescaped(item.value(QStringLiteral("app_name"))));
    shortTextLabel()->setText(unescaped(item.value(QStringLiteral("app_adwords"))));
    shortStepsLabel()->setText(unescaped(item.value(QStringLiteral("tip"))));
    // The scale is read at each binding, so a changed scale shows on rows bound after it changes.
    setReward(reward(item, AdManager::sharedInstance()->pointScale));
}
