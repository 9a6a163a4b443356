#pragma once

#include "UI/IndexPath.h"

class CollectionView;
class CollectionViewCell;

// What a CollectionView shows: sections, items and the cell of each item.
class CollectionViewDataSource
{
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView *) { return 1; }
    virtual int numberOfItemsInSection(CollectionView *collectionView, int section) = 0;
    // Usually CollectionView::dequeueReusableCell(identifier, indexPath); the view takes ownership.
    virtual CollectionViewCell *cellForItemAtIndexPath(CollectionView *collectionView,
                                                       const IndexPath &indexPath) = 0;
};
