#pragma once

#include "UI/IndexPath.h"

#include <QSizeF>

class CollectionView;

// Item sizes (the layout's itemSize by default) and taps of a CollectionView.
class CollectionViewDelegate
{
public:
    virtual ~CollectionViewDelegate() = default;
    virtual QSizeF sizeForItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath);
    virtual void didSelectItemAtIndexPath(CollectionView *, const IndexPath &) {}
};
