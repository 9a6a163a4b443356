#pragma once

#include "UI/EdgeInsets.h"

#include <QSizeF>

// The grid of a CollectionView: items flow left to right in lines, top to bottom. Full lines spread
// their spare width evenly between their items; the last line keeps the spacing of the line above.
struct CollectionViewFlowLayout
{
    QSizeF itemSize{50, 50};
    qreal minimumInteritemSpacing = 10;
    qreal minimumLineSpacing = 10;
    EdgeInsets sectionInset;
};
