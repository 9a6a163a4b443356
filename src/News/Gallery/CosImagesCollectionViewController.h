#pragma once

#include "UI/CollectionViewDataSource.h"
#include "UI/CollectionViewFlowLayout.h"
#include "UI/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class Button;
class CollectionView;
class CosCollectionCell;

// The save grid of a cosplay album ("下载图集"): the album's pictures in a grid, each with a mark; the
// reader marks pictures and "保存到相册" writes them to the photo album one after another, in marking
// order, under a progress card, then the screen closes. The album screen presents it by name inside a
// navigation controller and binds it with {"picData": the album's picture entries}.
class CosImagesCollectionViewController : public ViewController, public CollectionViewDataSource
{
    Q_OBJECT
public:
    static constexpr int kButtonBandHeight = 49;
    static constexpr int kCloseDelayMs = 300;

    // The grid for a screen of width W: squares of 75W/320, 2W/320 between items, 4W/320 between lines
    // and around the section.
    static CollectionViewFlowLayout gridLayoutForWidth(qreal screenWidth);

    explicit CosImagesCollectionViewController(QObject *parent = nullptr);
    ~CosImagesCollectionViewController() override;

    // "picData": the picture entries ({"pic", "info"}); the marks start empty.
    void bindData(const QVariantMap &data) override;

    QVariantList picData() const { return m_picData; }
    QList<QImage> selectedImages() const { return m_selectedImages; }
    QStringList selectedPicUrls() const { return m_selectedPicUrls; }
    CollectionView *collectionView() const { return m_collectionView; }
    Button *saveButton() const { return m_saveButton; }

    void saveImagesToPhotoAlbum();
    void dismissSelf();

    int numberOfItemsInSection(CollectionView *collectionView, int section) override;
    CollectionViewCell *cellForItemAtIndexPath(CollectionView *collectionView,
                                               const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void saveImageOfIndex(qsizetype index);
    void didFinishSaving(qsizetype index, bool ok);
    void cellChangedMark(CosCollectionCell *cell);
    void layoutGrid();

    QVariantList m_picData;
    QList<QImage> m_selectedImages;
    QStringList m_selectedPicUrls;
    CollectionView *m_collectionView = nullptr;
    Button *m_saveButton = nullptr;
    bool m_saving = false;
};
