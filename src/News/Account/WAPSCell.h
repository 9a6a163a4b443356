#pragma once

#include "Account/OfferWallCell.h"

#include <QVariantMap>

// A WAPS task row: "app_icon", and "app_name", "app_adwords" and "tip" with their percent escapes
// replaced; the reward is "points" (a number or a numeric text such as "2.5") times the point scale.
class WAPSCell : public OfferWallCell
{
    Q_OBJECT
public:
    WAPSCell();

    void bindData(const QVariantMap &item);
    // The row's reward of a task: "points" read as a decimal number times the scale.
    static double reward(const QVariantMap &item, float pointScale);
};
