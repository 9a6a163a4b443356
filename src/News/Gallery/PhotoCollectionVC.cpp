/*
 * Runs the album grid screen: it supplies cells to the collection view, keeps the ordered list of
 * chosen assets, and feeds the bottom bar, the photo browser and the upload. Every mark and
 * unmark, from a cell, the browser or a failed read, goes through toggleSelection. That method
 * enforces the upload manager's limit, animates the visible cell's mark and reports the new count
 * to the bar. m_photos is the list the browser reads: all assets after a grid tap, the chosen ones
 * after the bar's preview. loadView builds the page, viewDidLoad wires up the grid and the bar,
 * and layout runs on every page resize.
 */
#include "PhotoCollectionVC.h"

#include "Gallery/PhotoBrowserViewController.h"
#include "Gallery/PhotoCollectionBottomView.h"
#include "Gallery/PhotoCollectionCell.h"
#include "Gallery/UploadImageManager.h"

#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/CollectionView.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Window.h"

#include <QEvent>

namespace {

CollectionViewFlowLayout gridLayout()
{
    // k scales the 320-wide design; on a 375-wide screen k is about 1.17, so items are about 88
    // px.
    const qreal k = Window::screenSize().width() / 320.0;
    CollectionViewFlowLayout layout;
    layout.itemSize = QSizeF(75 * k, 75 * k);
    layout.minimumInteritemSpacing = 2 * k;
    layout.minimumLineSpacing = 4 * k;
    layout.sectionInset = EdgeInsets{4 * k, 4 * k, 4 * k, 4 * k};
    return layout;
}

// Lays the grid and the bar out whenever the screen's view changes size.
class GridPage : public QWidget
{
public:
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Until onResize is set, a resize does nothing.
        if (onResize)
            onResize();
    }
};

} // namespace

PhotoCollectionVC::PhotoCollectionVC(const PhotoLibrary::Group &group) : m_group(group)
{
    setTitle(group.name);
}

PhotoCollectionVC::~PhotoCollectionVC()
{
    // The QPointer is null if the view has already been deleted. Otherwise clearing both roles
    // stops it from calling back into this destroyed controller.
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

PhotoBrowserViewController *PhotoCollectionVC::browser() const
{
    return m_browser;
}

const QString PhotoCollectionVC::kUnreadableText = QStringLiteral("图片已损坏，请重新选择");

QString PhotoCollectionVC::limitText(int maximum)
{
    return QStringLiteral("你最多只能选择%1张图片").arg(maximum);
}

QWidget *PhotoCollectionVC::loadView()
{
    auto *page = new GridPage;
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, Qt::white);
    page->setPalette(p);
    // layout returns early until viewDidLoad has created the bottom bar, so resizes before then do
    // nothing.
    page->onResize = [this] { layout(); };
    m_collectionView = new CollectionView(gridLayout(), page);
    m_collectionView->setAlwaysBounceVertical(true);
    return page;
}

void PhotoCollectionVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    navigationItem()->setRightBarButtonItem(new BarButtonItem(
        QStringLiteral("取消"), BarButtonItem::Plain, [this] { dismissVC(); }, this));
    m_collectionView->registerCell(QStringLiteral("CollectionCell"), [] { return new PhotoCollectionCell; });
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    makeBottomView();
    // layout is called once here because the page may already have its final size, and then no
    // resize would follow.
    layout();
}

void PhotoCollectionVC::layout()
{
    if (!m_collectionView || !m_bottomView)
        return;
    const QSize size = view()->size();
    // The grid takes everything above the bar; its height is clamped at 0 when the page is shorter
    // than kHeight.
    const int gridHeight = std::max(0, size.height() - PhotoCollectionBottomView::kHeight);
    m_collectionView->setGeometry(0, 0, size.width(), gridHeight);
    m_bottomView->setGeometry(0, gridHeight, size.width(), PhotoCollectionBottomView::kHeight);
}

void PhotoCollectionVC::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The flag limits the jump to the end to the first appearance, so returning from the browser
    // keeps the scroll position.
    if (!m_noScroll) {
        m_noScroll = true;
        if (!m_group.assets.isEmpty()) {
            m_collectionView->reloadData();
            // Scrolls to the last item without animation, so the grid opens at its bottom end.
            m_collectionView->scrollToItemAtIndexPath({0, int(m_group.assets.size()) - 1},
                                                      CollectionView::ScrollPosition::Bottom, false);
        }
    }
}

void PhotoCollectionVC::makeBottomView()
{
    m_bottomView = new PhotoCollectionBottomView(view());
    m_bottomView->setScanBlock([this](PhotoCollectionBottomView *) {
        // The preview shows a copy of the choice at this moment, in marking order.
        m_photos = m_selectedAssets;
        showPhotoDetailWithStartIndex(0);
    });
    m_bottomView->setUploadBlock([this](PhotoCollectionBottomView *bar) { uploadImages(bar); });
    m_bottomView->show();
}

int PhotoCollectionVC::numberOfItemsInSection(CollectionView *, int)
{
    return int(m_group.assets.size());
}

CollectionViewCell *PhotoCollectionVC::cellForItemAtIndexPath(CollectionView *collectionView,
                                                              const IndexPath &indexPath)
{
    auto *cell = static_cast<PhotoCollectionCell *>(
        collectionView->dequeueReusableCell(QStringLiteral("CollectionCell"), indexPath));
    // value() yields an empty string for a row past the end instead of asserting.
    const QString asset = m_group.assets.value(indexPath.row);
    // The block captures the row, not the asset, so it toggles whatever sits at that index of
    // m_group.assets.
    const int index = indexPath.row;
    cell->bindData(asset, m_selectedAssets.contains(asset),
                   [this, index](PhotoCollectionCell *) { toggleSelection(index); });
    return cell;
}

void PhotoCollectionVC::didSelectItemAtIndexPath(CollectionView *collectionView, const IndexPath &indexPath)
{
    // A tap on a cell browses the whole album, starting at that picture.
    m_photos = m_group.assets;
    showPhotoDetailWithStartIndex(indexPath.row);
    collectionView->deselectItemAtIndexPath(indexPath, true);
}

void PhotoCollectionVC::showLimitAlert()
{
    auto *alert = new AlertView(limitText(UploadImageManager::manager()->maxImagesCount()), QString(), {},
                                QStringLiteral("我知道了"));
    alert->show();
}

void PhotoCollectionVC::markCell(int assetIndex, bool selected)
{
    if (!m_collectionView)
        return;
    // If no cell comes back for the row, nothing animates; the mark is set from m_selectedAssets
    // the next time the row is bound.
    if (auto *cell =
            qobject_cast<PhotoCollectionCell *>(m_collectionView->cellForItemAtIndexPath({0, assetIndex})))
        cell->setIsSelected(selected, true);
}

bool PhotoCollectionVC::toggleSelection(int index)
{
    const QString asset = m_group.assets.value(index);
    // An out-of-range index gives an empty asset, which is refused without touching the choice or
    // the bar.
    if (asset.isEmpty())
        return false;
    if (m_selectedAssets.contains(asset)) {
        m_selectedAssets.removeAll(asset);
        markCell(index, false);
    } else {
        // The limit applies only to marking. For a limit of 9 with 9 already chosen, a tenth tap
        // shows the alert and returns false.
        if (m_selectedAssets.size() >= UploadImageManager::manager()->maxImagesCount()) {
            showLimitAlert();
            return false;
        }
        m_selectedAssets.append(asset);
        markCell(index, true);
    }
    // This line is reached only when the choice really changed, so the badge animates once per
    // toggle.
    m_bottomView->setSelectedCounts(m_selectedAssets.size());
    return true;
}

bool PhotoCollectionVC::isPhotoSelected(int photoIndex) const
{
    // An out-of-range photoIndex yields an empty string, which toggleSelection never lets into the
    // choice, so the answer is false.
    return m_selectedAssets.contains(m_photos.value(photoIndex));
}

bool PhotoCollectionVC::setPhotoSelected(int photoIndex, bool selected)
{
    const QString asset = m_photos.value(photoIndex);
    // When the picture is already in the wanted state, there is nothing to do: the result is true,
    // or false for an out-of-range index.
    if (asset.isEmpty() || m_selectedAssets.contains(asset) == selected)
        return !asset.isEmpty();
    // The browser's index is mapped back to the album's, since m_photos may be only the chosen
    // subset. Previewing the choice [C, A] of the album [A, B, C], photoIndex 0 is C and toggles
    // album index 2.
    return toggleSelection(int(m_group.assets.indexOf(asset)));
}

void PhotoCollectionVC::uploadImages(QObject *control)
{
    PhotoLibrary *library = Services::photoLibrary();
    // Each picture is read bounded by twice the screen height.
    const int bound = 2 * Window::screenSize().height();
    QList<QImage> pictures;
    QStringList unreadable;
    for (const QString &asset : std::as_const(m_selectedAssets)) {
        const QImage picture = library->image(asset, bound);
        if (picture.isNull())
            unreadable << asset;
        else
            pictures << picture;
    }
    // Nothing is sent unless every chosen picture was read. With nothing chosen, both lists are
    // empty and the method just returns.
    if (pictures.isEmpty() || !unreadable.isEmpty()) {
        // A picture that is gone or does not decode whole (a cut-off file) is refused: its mark goes,
        // the reader is told, and nothing is sent.
        for (const QString &asset : std::as_const(unreadable))
            toggleSelection(int(m_group.assets.indexOf(asset)));
        // The alert appears only when a read failed, so an empty choice returns silently.
        if (!unreadable.isEmpty())
            (new AlertView(kUnreadableText, QString(), {}, QStringLiteral("我知道了")))->show();
        return;
    }
    // The pictures keep the marking order of m_selectedAssets.
    UploadImageManager::manager()->uploadImages(pictures, this, control);
}

void PhotoCollectionVC::showPhotoDetailWithStartIndex(int index)
{
    // No browser is opened without pictures or without a navigation controller to push it on.
    if (m_photos.isEmpty() || !navigationController())
        return;
    // The start index is clamped into 0 to size − 1, so index 7 over 3 photos opens at 2.
    auto *browser = new PhotoBrowserViewController(this, std::clamp(index, 0, int(m_photos.size()) - 1));
    // Because the pointer is a QPointer, browser() returns null once the browser has been deleted.
    m_browser = browser;
    navigationController()->pushViewController(browser, true);
}

void PhotoCollectionVC::dismissVC()
{
    dismissViewControllerAnimated(true);
}
