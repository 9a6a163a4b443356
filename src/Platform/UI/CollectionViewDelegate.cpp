/*
 * Gives every item the view's layout item size unless a subclass overrides it.
 */
#include "CollectionViewDelegate.h"

#include "UI/CollectionView.h"

QSizeF CollectionViewDelegate::sizeForItemAtIndexPath(CollectionView *collectionView, const IndexPath &)
{
    return collectionView->collectionViewLayout().itemSize;
}
