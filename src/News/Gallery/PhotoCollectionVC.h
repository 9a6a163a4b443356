#pragma once

#include "Services/PhotoLibrary.h"
#include "UI/CollectionView.h"
#include "UI/CollectionViewDataSource.h"
#include "UI/CollectionViewDelegate.h"
#include "UI/ViewController.h"

#include <QPointer>
#include <QStringList>

class PhotoBrowserViewController;
class PhotoCollectionBottomView;

// The photo grid of one album: four pictures a row (laid out for the 320-pt design, scaled by the
// screen width), starting at the newest at the bottom. The user marks up to the upload manager's
// maxImagesCount pictures (in the order marked), previews them in the photo browser and sends them to
// the upload, which closes the whole picker once it succeeds.
class PhotoCollectionVC : public ViewController,
                          public CollectionViewDataSource,
                          public CollectionViewDelegate
{
    Q_OBJECT
public:
    explicit PhotoCollectionVC(const PhotoLibrary::Group &group);
    ~PhotoCollectionVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const PhotoLibrary::Group &assetsGroup() const { return m_group; }
    QStringList assets() const { return m_group.assets; }
    QStringList selectedAssets() const { return m_selectedAssets; }
    // What the browser shows: all pictures or the chosen ones.
    QStringList photos() const { return m_photos; }
    CollectionView *collectionView() const { return m_collectionView; }
    PhotoCollectionBottomView *bottomView() const { return m_bottomView; }
    PhotoBrowserViewController *browser() const;

    // Marks or unmarks the picture at index of assets() as a tap on its mark does. Marking past the
    // limit shows "你最多只能选择%1张图片" and changes nothing; false then.
    bool toggleSelection(int index);
    // The chosen pictures (upright, bounded to twice the screen's height) to the upload; control is
    // switched off while it runs. A chosen picture that cannot be read whole (gone since it was
    // listed, or cut off) is unmarked and refused with the alert kUnreadableText; nothing is sent.
    void uploadImages(QObject *control);
    // The browser over photos(), opened at index.
    void showPhotoDetailWithStartIndex(int index);
    // Closes the whole picker.
    void dismissVC();

    // The browser's questions and reports.
    bool isPhotoSelected(int photoIndex) const;
    // The user marked or unmarked the browser's picture; false when marking was refused.
    bool setPhotoSelected(int photoIndex, bool selected);

    int numberOfItemsInSection(CollectionView *collectionView, int section) override;
    CollectionViewCell *cellForItemAtIndexPath(CollectionView *collectionView,
                                               const IndexPath &indexPath) override;
    void didSelectItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath) override;

    // The text of the limit's alert.
    static QString limitText(int maximum);
    // The alert when a chosen picture cannot be read whole (gone, or cut off).
    static const QString kUnreadableText;

protected:
    QWidget *loadView() override;

private:
    void makeBottomView();
    void markCell(int assetIndex, bool selected);
    void showLimitAlert();
    void layout();

    PhotoLibrary::Group m_group;
    QStringList m_selectedAssets;
    QStringList m_photos;
    // Watched: the view may go before the screen (a window closed while a popped grid waits for its
    // deletion), and the screen's end lets go of it only while it is there.
    QPointer<CollectionView> m_collectionView;
    PhotoCollectionBottomView *m_bottomView = nullptr;
    QPointer<PhotoBrowserViewController> m_browser;
    bool m_noScroll = false;
};
