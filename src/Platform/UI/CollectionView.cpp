/*
 * Lays out sections of items into lines and keeps cell widgets only for the items on screen.
 * computeLayout asks the data source for counts and the delegate for sizes, and stores a frame per
 * item plus a list of lines in order of y; hit testing and layoutSubviews binary-search that list.
 * Setting the data source or delegate marks a reload pending, and the next layout pass runs
 * reloadData, which recycles cells, clears selection and recomputes frames. Selection is single: a
 * left press and release on the same item selects it, deselects the others and then tells the
 * delegate.
 */
#include "CollectionView.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "UI/CollectionViewCell.h"
#include "UI/CollectionViewDataSource.h"
#include "UI/CollectionViewDelegate.h"

#include <QMouseEvent>

#include <algorithm>

CollectionView::CollectionView(const CollectionViewFlowLayout &layout, QWidget *parent)
    : ScrollView(parent), m_layout(layout)
{}

CollectionView::~CollectionView()
{
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

// While a reload is pending the new layout is only stored, since reloadData computes the frames
// anyway.
void CollectionView::setCollectionViewLayout(const CollectionViewFlowLayout &layout)
{
    m_layout = layout;
    if (!m_needsReload) {
        computeLayout();
        relayout();
    }
}

void CollectionView::setDataSource(CollectionViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    scheduleReload();
}

void CollectionView::setDelegate(CollectionViewDelegate *delegate)
{
    m_delegate = delegate;
    scheduleReload();
}

void CollectionView::scheduleReload()
{
    // Several calls before the queued callback runs share one reload: once reloadData has run the
    // flag is false, and later callbacks do nothing.
    m_needsReload = true;
    Scheduler::async(
        [this] {
            if (m_needsReload)
                relayout();
        },
        this);
}

void CollectionView::registerCell(const QString &identifier, std::function<CollectionViewCell *()> factory)
{
    m_cells.registerCell(identifier, std::move(factory));
}

// The index path is not used; the cell comes from the identifier's pool or its factory.
CollectionViewCell *CollectionView::dequeueReusableCell(const QString &identifier, const IndexPath &)
{
    return m_cells.dequeueOrMake(identifier);
}

int CollectionView::cellWidgetCount() const
{
    return m_cells.cellCount();
}

// Counts come from the frames of the last computeLayout, not from the data source, so they lag
// behind data changes until the next reload.
int CollectionView::numberOfItemsInSection(int section) const
{
    if (section < 0 || section >= int(m_frames.size()))
        return 0;
    return int(m_frames[size_t(section)].size());
}

bool CollectionView::isValid(const IndexPath &ip) const
{
    return ip.row >= 0 && ip.row < numberOfItemsInSection(ip.section);
}

// Selection and the pressed item are forgotten because their index paths may name other items once
// the data has changed; then everything is reread.
void CollectionView::reloadData()
{
    m_needsReload = false;
    m_cells.recycleVisible();
    m_selected.clear();
    m_pressed.reset();
    computeLayout();
    relayout();
}

// Only the cells are recycled, so layoutSubviews asks the data source for new ones; counts and
// sizes stay as last computed.
void CollectionView::reloadItemsAtIndexPaths(const QList<IndexPath> &indexPaths)
{
    for (const IndexPath &ip : indexPaths)
        m_cells.recycleVisible(ip);
    relayout();
}

// Fills each line greedily: the first item always starts a line, even when it is wider than the
// space, and further items join while they fit with the minimum spacing (0.001 absorbs rounding).
void CollectionView::computeLayout()
{
    m_frames.clear();
    m_lines.clear();
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(this)) : 0;
    const EdgeInsets &inset = m_layout.sectionInset;
    const qreal available = std::max<qreal>(0, width() - inset.left - inset.right);
    qreal y = 0;
    for (int s = 0; s < sections; ++s) {
        const int count = std::max(0, m_dataSource->numberOfItemsInSection(this, s));
        std::vector<QSizeF> sizes(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const QSizeF size =
                m_delegate ? m_delegate->sizeForItemAtIndexPath(this, IndexPath{s, i}) : m_layout.itemSize;
            // Negative sizes from the delegate become zero.
            sizes[size_t(i)] = size.expandedTo(QSizeF(0, 0));
        }
        std::vector<QRectF> frames(static_cast<size_t>(count));
        y += inset.top;
        // The gap persists across the lines of a section: the last line, and a line of one item,
        // keep the gap of the line before, or the minimum spacing on the first line.
        qreal gap = m_layout.minimumInteritemSpacing;
        for (int i = 0; i < count;) {
            // As many items as fit with the minimum spacing.
            qreal used = sizes[size_t(i)].width();
            qreal height = sizes[size_t(i)].height();
            int j = i + 1;
            while (j < count &&
                   used + m_layout.minimumInteritemSpacing + sizes[size_t(j)].width() <= available + 0.001) {
                used += m_layout.minimumInteritemSpacing + sizes[size_t(j)].width();
                height = std::max(height, sizes[size_t(j)].height());
                ++j;
            }
            const int n = j - i;
            // A full line of several items is justified: with 300 of space, items 90 wide and
            // spacing 10, three items use 290 and a fourth does not fit, so gap = (300 - 270) / 2
            // = 15 and items start at left, left + 105 and left + 210.
            if (j < count && n > 1) {
                qreal widths = 0;
                for (int k = i; k < j; ++k)
                    widths += sizes[size_t(k)].width();
                gap = (available - widths) / (n - 1);
            }
            qreal x = inset.left;
            for (int k = i; k < j; ++k) {
                const QSizeF &size = sizes[size_t(k)];
                // Items shorter than their line are centred vertically in it.
                frames[size_t(k)] = QRectF(QPointF(x, y + (height - size.height()) / 2), size);
                x += size.width() + gap;
            }
            // Lines are pushed in increasing y, which the binary searches in
            // indexPathForItemAtPoint and layoutSubviews rely on.
            m_lines.push_back(Line{y, y + height, s, i, n});
            y += height;
            i = j;
            if (i < count)
                y += m_layout.minimumLineSpacing;
        }
        y += inset.bottom;
        m_frames.push_back(std::move(frames));
    }
    // The content is as wide as the view; its height ends at the last section's bottom inset.
    const QSizeF size(width(), y);
    if (size != contentSize())
        setContentSize(size);
}

QRectF CollectionView::rectForItemAtIndexPath(const IndexPath &ip) const
{
    return isValid(ip) ? m_frames[size_t(ip.section)][size_t(ip.row)] : QRectF();
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF &p) const
{
    // Finds the first line whose bottom lies below the point; a point exactly on a bottom belongs
    // to the next line, and a point above the found line's top lies in spacing or an inset and
    // hits nothing.
    auto line = std::upper_bound(m_lines.begin(), m_lines.end(), p.y(),
                                 [](qreal y, const Line &l) { return y < l.bottom; });
    if (line == m_lines.end() || p.y() < line->top)
        return std::nullopt;
    // Spacing between items within the line also hits nothing.
    for (int i = line->first; i < line->first + line->count; ++i) {
        if (m_frames[size_t(line->section)][size_t(i)].contains(p))
            return IndexPath{line->section, i};
    }
    return std::nullopt;
}

void CollectionView::layoutSubviews()
{
    // A pending reload replaces this pass, since reloadData recomputes the frames and lays out
    // again.
    if (m_needsReload) {
        reloadData();
        return;
    }
    // Frames depend on the width, so a width change of more than half a pixel recomputes them.
    if (std::abs(contentSize().width() - width()) > 0.5)
        computeLayout();
    const QRectF visible = visibleContentRect();
    std::vector<IndexPath> wanted;
    auto line = std::upper_bound(m_lines.begin(), m_lines.end(), visible.top(),
                                 [](qreal y, const Line &l) { return y < l.bottom; });
    // Starts at the first line reaching below the visible top and stops at the first line starting
    // under the visible bottom.
    for (; line != m_lines.end() && line->top < visible.bottom(); ++line) {
        for (int i = line->first; i < line->first + line->count; ++i) {
            if (m_frames[size_t(line->section)][size_t(i)].intersects(visible))
                wanted.push_back(IndexPath{line->section, i});
        }
    }
    // Items no longer wanted leave the visible set before any new cell is requested.
    m_cells.keepOnly(wanted);
    for (const IndexPath &ip : wanted) {
        CollectionViewCell *cell = m_cells.cellAt(ip);
        const bool fresh = !cell;
        if (fresh) {
            cell = m_dataSource ? m_dataSource->cellForItemAtIndexPath(this, ip) : nullptr;
            // Without a data source or a cell from it, an empty cell takes the item's place and a
            // warning is logged.
            if (!cell) {
                qCWarning(lcUI, "CollectionView: no cell for item %d of section %d", ip.row, ip.section);
                cell = new CollectionViewCell;
            }
            // Only fresh cells take the selection here; cells already on screen were updated by
            // select and deselect.
            cell->setSelected(m_selected.count(ip) > 0);
            m_cells.visible()[ip] = cell;
        }
        setContentFrame(cell, rectForItemAtIndexPath(ip));
        // A fresh cell is shown only after its frame is set.
        if (fresh)
            cell->show();
    }
}

void CollectionView::selectItemAtIndexPath(const IndexPath &ip, bool, ScrollPosition position)
{
    // Invalid paths are ignored and animated is unused. Every other selected item is deselected
    // first, iterating a copy because deselection erases from the set.
    if (!isValid(ip))
        return;
    for (const IndexPath &other : std::set<IndexPath>(m_selected)) {
        if (other != ip)
            deselectItemAtIndexPath(other, false);
    }
    m_selected.insert(ip);
    if (CollectionViewCell *cell = cellForItemAtIndexPath(ip))
        cell->setSelected(true);
    if (position != ScrollPosition::None)
        scrollToItemAtIndexPath(ip, position, false);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath &ip, bool)
{
    m_selected.erase(ip);
    if (CollectionViewCell *cell = cellForItemAtIndexPath(ip))
        cell->setSelected(false);
}

QList<IndexPath> CollectionView::indexPathsForSelectedItems() const
{
    return QList<IndexPath>(m_selected.begin(), m_selected.end());
}

CollectionViewCell *CollectionView::cellForItemAtIndexPath(const IndexPath &ip) const
{
    return m_cells.cellAt(ip);
}

QList<CollectionViewCell *> CollectionView::visibleCells() const
{
    return m_cells.visibleCells();
}

QList<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    return m_cells.visibleIndexPaths();
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell *cell) const
{
    return m_cells.indexPathOf(cell);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath &ip, ScrollPosition position, bool animated)
{
    if (!isValid(ip))
        return;
    const QRectF rect = rectForItemAtIndexPath(ip);
    const EdgeInsets in = contentInset();
    qreal y = contentOffset().y();
    // For Top, an item at y 400 with a top inset of 20 gives offset 380.
    switch (position) {
    case ScrollPosition::Top:
        y = rect.top() - in.top;
        break;
    case ScrollPosition::CenteredVertically:
        // Centres the item between the insets: item centre 500, height 600, insets 20 top and 0
        // bottom give 500 - 620 / 2 = 190.
        y = rect.center().y() - (in.top + height() - in.bottom) / 2;
        break;
    case ScrollPosition::Bottom:
        y = rect.bottom() - height() + in.bottom;
        break;
    case ScrollPosition::None:
        // Scrolls the least distance that brings the item between the insets; an item already
        // fully there keeps the offset.
        if (rect.top() < y + in.top)
            y = rect.top() - in.top;
        else if (rect.bottom() > y + height() - in.bottom)
            y = rect.bottom() - height() + in.bottom;
        break;
    }
    // Clamped so the offset stays within the scrollable range.
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

void CollectionView::mousePressEvent(QMouseEvent *event)
{
    ScrollView::mousePressEvent(event);
    m_pressed.reset();
    // The base class sees the press first; a press while dragging, with another button or with
    // selection off marks no item.
    if (!m_allowsSelection || isDragging() || event->button() != Qt::LeftButton)
        return;
    m_pressed = indexPathForItemAtPoint(mapToContent(event->position()));
    if (m_pressed) {
        if (CollectionViewCell *cell = cellForItemAtIndexPath(*m_pressed))
            cell->setHighlighted(true);
    }
}

void CollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    ScrollView::mouseReleaseEvent(event);
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    const IndexPath ip = *m_pressed;
    m_pressed.reset();
    if (CollectionViewCell *cell = cellForItemAtIndexPath(ip))
        cell->setHighlighted(false);
    // A release over another item or over no item only clears the highlight.
    if (indexPathForItemAtPoint(mapToContent(event->position())) != ip)
        return;
    // Selection happens before the delegate is told, so the delegate already finds the item in
    // indexPathsForSelectedItems.
    selectItemAtIndexPath(ip, false, ScrollPosition::None);
    if (m_delegate)
        m_delegate->didSelectItemAtIndexPath(this, ip);
}

void CollectionView::touchesCancelled()
{
    // Clears the press so the following release selects nothing.
    if (!m_pressed)
        return;
    if (CollectionViewCell *cell = cellForItemAtIndexPath(*m_pressed))
        cell->setHighlighted(false);
    m_pressed.reset();
}
