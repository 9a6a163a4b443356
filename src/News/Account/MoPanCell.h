#pragma once

#include "Account/OfferWallCell.h"

#include <QVariantMap>

// A MoPan task row: "iconUrl", "title", "subtitle" and "earnStep" as they are; the reward is "score"
// read as an integer times the point scale.
class MoPanCell : public OfferWallCell
{
    Q_OBJECT
public:
    MoPanCell();

    Label *subTitleLabel() const { return shortTextLabel(); }

    void bindData(const QVariantMap &item);
    // The reward of a task: "score" read as an integer times the scale.
    static double reward(const QVariantMap &item, float pointScale);
};
