#pragma once

#include "Account/OfferWallCell.h"

// A YouMi task row. No wall fills its section, so it is never bound.
class YouMiCell : public OfferWallCell
{
    Q_OBJECT
public:
    YouMiCell();
};
