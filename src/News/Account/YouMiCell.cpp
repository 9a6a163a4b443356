/*
 * Gives the YouMi row its reuse identifier and adds nothing else.
 */
#include "YouMiCell.h"

YouMiCell::YouMiCell() : OfferWallCell(QStringLiteral("YouMiCell")) {}
