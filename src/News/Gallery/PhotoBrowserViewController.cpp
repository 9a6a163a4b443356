/*
 * Pages through the photos of a PhotoCollectionVC, which owns both the photo list and the marks.
 * This screen only reads and toggles them. loadView makes the paging scroll view and the mark
 * button; viewDidLoad then sizes one page slot per photo and follows the scroll offset. Page views
 * are made lazily for the current photo and its neighbours, and their thumbnails arrive
 * asynchronously. Every change of page or mark ends in updateControls, which refreshes the mark
 * image, the done item and the "n/total" title. If the grid is gone, the count is zero and the
 * actions do nothing.
 */
#include "PhotoBrowserViewController.h"

#include "Gallery/PhotoCollectionCell.h"
#include "Gallery/PhotoCollectionVC.h"
#include "Gallery/PicView.h"

#include "Services/PhotoLibrary.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/NavigationItem.h"
#include "UI/ScrollView.h"
#include "UI/Window.h"

#include <QIcon>

#include <cmath>

namespace {
constexpr int kMarkSide = 30;
} // namespace

PhotoBrowserViewController::PhotoBrowserViewController(PhotoCollectionVC *grid, int startIndex)
    : m_grid(grid), m_current(std::max(0, startIndex))
{
    setHidesBottomBarWhenPushed(true);
}

int PhotoBrowserViewController::numberOfPhotos() const
{
    return m_grid ? int(m_grid->photos().size()) : 0;
}

QWidget *PhotoBrowserViewController::loadView()
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, Qt::black);
    page->setPalette(p);
    m_pages = new ScrollView(page);
    m_pages->setPagingEnabled(true);
    m_pages->setShowsHorizontalScrollIndicator(false);
    m_pages->setShowsVerticalScrollIndicator(false);
    m_mark = new Button(Button::Custom, page);
    m_mark->setHandler([this] { toggleSelection(); });
    return page;
}

void PhotoBrowserViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_done = new BarButtonItem(
        QStringLiteral("完成"), BarButtonItem::Done,
        [this] {
            if (m_grid)
                m_grid->uploadImages(m_done);
        },
        this);
    navigationItem()->setRightBarButtonItem(m_done);
    // Slots are fixed to the photo count at this moment; pages are never made beyond them.
    for (int i = 0; i < numberOfPhotos(); ++i)
        m_pageViews.append(nullptr);
    connect(m_pages, &ScrollView::contentOffsetChanged, this, [this](const QPointF &offset) {
        // Before layout the width can be 0; max(1) avoids dividing by it.
        const int width = std::max(1, m_pages->width());
        // The nearest page wins: at width 375, offset 600 is 1.6 and rounds to page 2, clamped to
        // the last photo.
        const int index =
            std::clamp(int(std::lround(offset.x() / width)), 0, std::max(0, numberOfPhotos() - 1));
        // Reacts only when the page actually changes, not on every scroll step.
        if (index != m_current) {
            m_current = index;
            loadPagesNear(index);
            updateControls();
        }
    });
    updateControls();
}

void PhotoBrowserViewController::viewDidLayoutSubviews()
{
    if (!m_pages)
        return;
    const QSize size = view()->size();
    m_pages->setGeometry(0, 0, size.width(), size.height());
    // For a 375-wide view and 10 photos the content is 3750 wide.
    m_pages->setContentSize(QSizeF(qreal(size.width()) * numberOfPhotos(), size.height()));
    for (int i = 0; i < m_pageViews.size(); ++i) {
        if (m_pageViews.at(i))
            m_pages->setContentFrame(m_pageViews.at(i),
                                     QRectF(qreal(i) * size.width(), 0, size.width(), size.height()));
    }
    m_mark->setGeometry(size.width() - kMarkSide - 12, 12, kMarkSide, kMarkSide);
    m_mark->raise();
    // Re-applies the offset at the new width so the same photo stays shown after a resize.
    setCurrentPhotoIndex(m_current);
}

void PhotoBrowserViewController::setCurrentPhotoIndex(int index)
{
    if (numberOfPhotos() == 0)
        return;
    // With 10 photos, index 12 becomes 9.
    m_current = std::clamp(index, 0, numberOfPhotos() - 1);
    loadPagesNear(m_current);
    if (m_pages)
        m_pages->setContentOffset(QPointF(qreal(m_current) * m_pages->width(), 0));
    updateControls();
}

void PhotoBrowserViewController::loadPagesNear(int index)
{
    if (!m_grid || !m_pages)
        return;
    const QStringList photos = m_grid->photos();
    const QSize size = view()->size();
    // Thumbnails are requested at twice the longer screen side, e.g. 1334 for a 375×667 view.
    const int side = 2 * std::max(size.width(), size.height());
    // Covers index-1 to index+1 within the slots; pages already made are kept, never released.
    for (int i = std::max(0, index - 1); i <= std::min(int(m_pageViews.size()) - 1, index + 1); ++i) {
        if (m_pageViews.at(i))
            continue;
        auto *page = new PicView;
        m_pages->addSubview(page, QRectF(qreal(i) * size.width(), 0, size.width(), size.height()));
        page->show();
        m_pageViews[i] = page;
        // The thumbnail may arrive after the page is deleted; the guard drops it then.
        const QPointer<PicView> guard(page);
        Services::photoLibrary()->requestThumbnail(photos.value(i), side, page,
                                                   [guard](const QImage &picture) {
                                                       if (guard)
                                                           guard->imageView()->setImage(picture);
                                                   });
    }
}

PicView *PhotoBrowserViewController::pageAt(int index) const
{
    // Null for out-of-range indexes, slots not yet made, or pages already destroyed.
    return index >= 0 && index < m_pageViews.size() ? m_pageViews.at(index).data() : nullptr;
}

void PhotoBrowserViewController::toggleSelection()
{
    if (!m_grid || numberOfPhotos() == 0)
        return;
    m_grid->setPhotoSelected(m_current, !m_grid->isPhotoSelected(m_current));
    updateControls();
}

void PhotoBrowserViewController::reloadData()
{
    updateControls();
}

void PhotoBrowserViewController::updateControls()
{
    const bool marked = m_grid && m_grid->isPhotoSelected(m_current);
    if (m_mark)
        m_mark->setImage(QIcon(PhotoCollectionCell::markImage(marked)));
    if (m_done)
        m_done->setEnabled(m_grid && !m_grid->selectedAssets().isEmpty());
    // With photo index 2 of 10 the title reads "3/10"; without photos it is empty.
    setTitle(numberOfPhotos() > 0 ? QStringLiteral("%1/%2").arg(m_current + 1).arg(numberOfPhotos())
                                  : QString());
}
