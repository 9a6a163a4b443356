/*
 * Shows an album's pictures in a grid, lets the user mark them and saves the marked ones to the
 * photo album one after another under a progress card, then closes the screen. bindData takes the
 * "picData" list. Each cell reports a mark change through its block to cellChangedMark, which
 * keeps two parallel lists: images and their addresses. saveImagesToPhotoAlbum starts a chain in
 * which saveImageOfIndex and didFinishSaving call each other until the last picture is saved or
 * one save fails. m_saving is set for the whole run; it blocks a second run and tells the
 * destructor to take the card away.
 */
#include "CosImagesCollectionViewController.h"

#include "Gallery/CosCollectionCell.h"
#include "Gallery/SaveImagesProgressView.h"

#include "Common/AAAHUD.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/Scheduler.h"
#include "Network/ImageLoader.h"
#include "Services/PhotoAlbum.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/CollectionView.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QPalette>

#include <algorithm>
#include <cstdio>

namespace {
const QString kCellIdentifier = QStringLiteral("DownloadImageCell");
const QColor kBackground(246, 246, 246);
const QColor kButtonColor(40, 32, 73);
constexpr double kFailureHudSeconds = 1.5;
constexpr double kSuccessHudSeconds = 1;

// Runs once at static initialisation, so the storyboard "cos" can build this screen by its
// identifier.
[[maybe_unused]] const bool registeredCosImagesCollectionViewController = [] {
    Storyboard::registerScreen(QStringLiteral("cos"), QStringLiteral("CosImagesCollectionViewController"),
                               [] { return new CosImagesCollectionViewController; });
    return true;
}();

// The view the progress card covers: the whole window, above every screen.
QWidget *windowCover()
{
    // With no current window there is no cover, and the card and message get a null parent view.
    Window *window = Window::current();
    return window ? window->overlayLayer() : nullptr;
}
} // namespace

CollectionViewFlowLayout CosImagesCollectionViewController::gridLayoutForWidth(qreal screenWidth)
{
    // The grid scales from a 320-wide layout. At 320 four items with their spacing and insets take
    // 4 + 4×75 + 3×2 + 4 = 314 points, so four fit in a row. At 375 the unit is 1.171875, giving
    // items about 87.9 points square.
    const qreal unit = screenWidth / 320.0;
    CollectionViewFlowLayout layout;
    layout.itemSize = QSizeF(75 * unit, 75 * unit);
    layout.minimumInteritemSpacing = 2 * unit;
    layout.minimumLineSpacing = 4 * unit;
    layout.sectionInset = EdgeInsets{4 * unit, 4 * unit, 4 * unit, 4 * unit};
    return layout;
}

CosImagesCollectionViewController::CosImagesCollectionViewController(QObject *parent) : ViewController(parent)
{}

CosImagesCollectionViewController::~CosImagesCollectionViewController()
{
    // A run that cannot finish any more takes its card away.
    if (m_saving)
        SaveImagesProgressView::shareInstance()->hide();
}

void CosImagesCollectionViewController::bindData(const QVariantMap &data)
{
    m_picData = data.value(QStringLiteral("picData")).toList();
    // Old marks would point at pictures of the previous album, so both lists start empty again.
    m_selectedImages.clear();
    m_selectedPicUrls.clear();
    // Before viewDidLoad there is no grid yet, and the new list is read when the grid is built.
    if (m_collectionView)
        m_collectionView->reloadData();
}

void CosImagesCollectionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *screen = view();
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, kBackground);
    screen->setPalette(palette);

    m_collectionView = new CollectionView(gridLayoutForWidth(Window::screenSize().width()), screen);
    m_collectionView->setAutoFillBackground(true);
    m_collectionView->setPalette(palette);
    // The grid keeps no selection of its own; marks come only through each cell's selected block.
    m_collectionView->setAllowsSelection(false);
    m_collectionView->registerCell(kCellIdentifier, [] { return new CosCollectionCell; });
    m_collectionView->setDataSource(this);

    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        QStringLiteral("关闭"), BarButtonItem::Plain, [this] { dismissSelf(); }, this));
    setTitle(QStringLiteral("下载图集"));

    m_saveButton = new Button(Button::Custom, screen);
    m_saveButton->setCornerRadius(4);
    m_saveButton->setBackgroundColor(kButtonColor);
    m_saveButton->setTitleColor(Qt::white);
    m_saveButton->setFont(Font::system(20));
    m_saveButton->setTitle(QStringLiteral("保存到相册"));
    m_saveButton->setHandler([this] { saveImagesToPhotoAlbum(); });
    layoutGrid();
}

void CosImagesCollectionViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    layoutGrid();
}

void CosImagesCollectionViewController::layoutGrid()
{
    if (!m_collectionView)
        return;
    // The grid leaves a band at the bottom for the save button, which stands in the band's middle.
    const QRect bounds = view()->rect();
    const int gridBottom = std::max(0, bounds.height() - kButtonBandHeight);
    m_collectionView->setGeometry(0, 0, bounds.width(), gridBottom);
    // The button's width follows the screen, not the view, leaving 10 points on each side.
    const int width = Window::screenSize().width();
    m_saveButton->setGeometry(10, gridBottom + (kButtonBandHeight - 40) / 2, width - 20, 40);
}

int CosImagesCollectionViewController::numberOfItemsInSection(CollectionView *, int)
{
    return int(m_picData.size());
}

CollectionViewCell *CosImagesCollectionViewController::cellForItemAtIndexPath(CollectionView *collectionView,
                                                                              const IndexPath &indexPath)
{
    auto *cell =
        static_cast<CosCollectionCell *>(collectionView->dequeueReusableCell(kCellIdentifier, indexPath));
    QVariantMap entry = m_picData.value(indexPath.item()).toMap();
    // A recycled cell gets its mark back from the address list, so marks survive scrolling.
    entry.insert(QStringLiteral("isSelected"),
                 m_selectedPicUrls.contains(entry.value(QStringLiteral("pic")).toString()));
    cell->bindData(entry);
    // The block may outlive the screen, so it holds a guarded pointer and does nothing once the
    // screen is gone.
    const QPointer<CosImagesCollectionViewController> self = this;
    cell->setSelectedBlock([self](CosCollectionCell *changed) {
        if (self)
            self->cellChangedMark(changed);
    });
    return cell;
}

void CosImagesCollectionViewController::cellChangedMark(CosCollectionCell *cell)
{
    if (cell->isMarked()) {
        // The saved image is the one the cell's image view holds at the moment of marking.
        m_selectedImages.append(cell->photoImageV()->image().toImage());
        m_selectedPicUrls.append(cell->picUrl());
        return;
    }
    // The two lists stay in step: the picture leaves with its address.
    const qsizetype at = m_selectedPicUrls.indexOf(cell->picUrl());
    if (at < 0)
        return;
    m_selectedPicUrls.removeAt(at);
    m_selectedImages.removeAt(at);
}

void CosImagesCollectionViewController::saveImagesToPhotoAlbum()
{
    // Nothing marked: nothing to save, and no card that nothing would take away.
    if (m_selectedImages.isEmpty() || m_saving)
        return;
    m_saving = true;
    SaveImagesProgressView::shareInstance()->showWithTitle(QStringLiteral("正在保存"), windowCover());
    saveImageOfIndex(0);
}

void CosImagesCollectionViewController::saveImageOfIndex(qsizetype index)
{
    // The chain ends quietly if the marks shrank below the index it reached.
    if (index < 0 || index >= m_selectedImages.size())
        return;
    // The run walks the marked pictures by position: two marks of the same picture are two saves.
    const QByteArray bytes = ImageLoader::shared()->cachedBytes(m_selectedPicUrls.value(index));
    const QPointer<CosImagesCollectionViewController> self = this;
    // The cached bytes of the address go along with the decoded image.
    Services::photoAlbum()->save(m_selectedImages.at(index), bytes, this,
                                 [self, index](bool ok, const QString &) {
                                     if (self)
                                         self->didFinishSaving(index, ok);
                                 });
}

void CosImagesCollectionViewController::didFinishSaving(qsizetype index, bool ok)
{
    SaveImagesProgressView *card = SaveImagesProgressView::shareInstance();
    // A failed save stops the run, so the pictures after it are not saved, and the screen stays
    // open.
    if (!ok) {
        Feedback::showMessageHUD(this, PhotoAlbum::failureText(), kFailureHudSeconds);
        card->hide();
        m_saving = false;
        return;
    }
    const qsizetype count = m_selectedImages.size();
    // With 3 marked pictures, the save at index 1 shows progress 2/3 ≈ 0.67 and the title "2/3".
    card->setProgress(qreal(index + 1) / qreal(count), true);
    char text[64];
    std::snprintf(text, sizeof text, "%lld/%lld", static_cast<long long>(index + 1),
                  static_cast<long long>(count));
    card->setProgressTitle(QString::fromLatin1(text));
    if (index + 1 < count) {
        saveImageOfIndex(index + 1);
        return;
    }
    const QPointer<CosImagesCollectionViewController> self = this;
    // The card and the success message appear even if the screen has gone in the meantime. The
    // flag and the dismissal need the screen, and its destructor has already hidden the card.
    Scheduler::after(kCloseDelayMs, [self] {
        SaveImagesProgressView::shareInstance()->hide();
        AAAHUD::showMessageHUD(QStringLiteral("保存成功!"), windowCover(), kSuccessHudSeconds);
        if (self) {
            self->m_saving = false;
            self->dismissSelf();
        }
    });
}

void CosImagesCollectionViewController::dismissSelf()
{
    dismissViewControllerAnimated(true);
}
