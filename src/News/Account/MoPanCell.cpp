/*
 * Binds one MoPan task map to the shared offer-wall row: "iconUrl", "title", "subtitle" and
 * "earnStep" go straight into the icon and labels, and the reward is "score" scaled by the ad
 * manager's point scale.
 */
#include "MoPanCell.h"

#include "Account/AdManager.h"

#include "Foundation/Json.h"

#include <QJsonValue>

MoPanCell::MoPanCell() : OfferWallCell(QStringLiteral("MoPanCell")) {}

// The product is taken in float before widening: a score of 3 with a scale of 1.5f gives 4.5,
// which the row's "%.0f" text shows as "4".
double MoPanCell::reward(const QVariantMap &item, float pointScale)
{
    // A whole number times the single-precision scale, in single precision.
    return double(float(Json::integer(QJsonValue::fromVariant(item.value(QStringLiteral("score"))))) *
                  pointScale);
}

void MoPanCell::bindData(const QVariantMap &item)
{
    iconImageV()->setImageWithURL(text(item.value(QStringLiteral("iconUrl"))));
    titleLabel()->setText(text(item.value(QStringLiteral("title"))));
    subTitleLabel()->setText(text(item.value(QStringLiteral("subtitle"))));
    shortStepsLabel()->setText(text(item.value(QStringLiteral("earnStep"))));
    setReward(reward(item, AdManager::sharedInstance()->pointScale));
}
