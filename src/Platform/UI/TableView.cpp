/*
 * Lays out a sectioned list on the scroll view from row heights asked once per reload or update,
 * and on each layout pass creates, places and recycles cell widgets for the rows in the visible
 * rectangle. A reload flag, set when the data source or delegate changes, makes the next layout
 * pass call reloadData instead of placing cells. Insert, delete and reload calls are queued while
 * beginUpdates nesting is open, then checked against the data source through TableUpdates. A
 * mismatch falls back to a full reload; otherwise visible cells and the selection are renumbered
 * and only changed sections are measured again. A press tracks one row and becomes a selection
 * only when released over the same row within the drag threshold.
 */
#include "TableView.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "UI/TableViewCell.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QColor kPlainBackground(Qt::white);
const QColor kGroupedBackground(239, 239, 244);

// A header or footer view is as tall as it was sized; one never sized (an empty QWidget, which Qt
// gives a default size) takes its size hint, so an empty view takes no room.
qreal naturalHeight(const QWidget *view)
{
    // WA_Resized is set once the widget has been resized explicitly, so its height is taken as
    // given.
    if (view->testAttribute(Qt::WA_Resized))
        return view->height();
    // An invalid size hint has height -1, which the max turns into 0.
    return std::max(0, view->sizeHint().height());
}

// Header and footer views are owned: one that leaves the screen or is replaced is deleted.
void discardView(QWidget *view)
{
    if (view) {
        view->hide();
        // deleteLater defers deletion to the event loop, so a view discarded while handling its
        // own event is not destroyed under it.
        view->deleteLater();
    }
}
} // namespace

TableView::TableView(Style style, QWidget *parent) : ScrollView(parent), m_style(style)
{
    // Grouped tables get nonzero default header and footer heights; plain ones keep 0.
    if (style == Style::Grouped) {
        m_sectionHeaderHeight = 20;
        m_sectionFooterHeight = 10;
    }
    setAlwaysBounceVertical(true);
    setOpaqueContent(true);
}

TableView::~TableView()
{
    // The cells and views go with the content layer; nothing may reach the data source any more.
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    // Until the queued call runs, any layout pass also reloads, because layoutSubviews checks
    // m_needsReload first.
    scheduleReload();
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    scheduleReload();
}

void TableView::scheduleReload()
{
    // Like the platform, a table reloads on its next layout after its data source changes, unless
    // the owner reloads first.
    m_needsReload = true;
    Scheduler::async(
        [this] {
            // Several changes queue several calls; the flag makes those after a finished reload do
            // nothing.
            if (m_needsReload)
                relayout();
        },
        this);
}

// ---------------------------------------------------------------------------------------------------
// Header, footer, separators

void TableView::setTableHeaderView(QWidget *view)
{
    // Returning early matters: otherwise discardView would delete the view that is being set.
    if (view == m_tableHeaderView)
        return;
    discardView(m_tableHeaderView);
    m_tableHeaderView = view;
    if (view)
        addSubview(view, QRectF(0, 0, width(), naturalHeight(view)));
    // layoutSections reads the header's content frame height for m_sectionsTop, so the frame has
    // to be set before this call.
    layoutSections();
    relayout();
}

void TableView::setTableFooterView(QWidget *view)
{
    if (view == m_tableFooterView)
        return;
    discardView(m_tableFooterView);
    m_tableFooterView = view;
    if (view)
        addSubview(view, QRectF(0, m_sectionsBottom, width(), naturalHeight(view)));
    layoutSections();
    relayout();
    // The footer's presence turns the empty-row separators in paintContentBackground on or off, so
    // the background is repainted.
    update();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    separatorsChanged();
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    separatorsChanged();
}

void TableView::setSeparatorInset(const EdgeInsets &inset)
{
    m_separatorInset = inset;
    separatorsChanged();
}

void TableView::separatorsChanged()
{
    // Only cells on screen are reconfigured here; a pooled cell is configured again when
    // layoutSubviews takes it back.
    for (auto &[ip, cell] : m_cells.visible())
        configureCell(cell);
    update();
}

void TableView::configureCell(TableViewCell *cell) const
{
    cell->setSeparator(m_separatorStyle == SeparatorStyle::SingleLine, m_separatorColor, m_separatorInset);
}

// ---------------------------------------------------------------------------------------------------
// Reuse

void TableView::registerCell(const QString &identifier, std::function<TableViewCell *()> factory)
{
    m_cells.registerCell(identifier, std::move(factory));
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    return m_cells.dequeue(identifier);
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier, const IndexPath &)
{
    // The index path is not used; the pool and the factory alone decide the cell.
    return m_cells.dequeueOrMake(identifier);
}

int TableView::cellWidgetCount() const
{
    return m_cells.cellCount();
}

// ---------------------------------------------------------------------------------------------------
// Data and layout

int TableView::numberOfRowsInSection(int section) const
{
    // An out-of-range section counts as empty, so isValid rejects every path in it.
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return m_sections[size_t(section)].rows();
}

bool TableView::isValid(const IndexPath &ip) const
{
    return ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section);
}

TableView::Section TableView::measureSection(int section) const
{
    Section s;
    // A negative row count from the data source counts as none.
    const int rows =
        m_dataSource
            ? std::max(0, m_dataSource->numberOfRowsInSection(const_cast<TableView *>(this), section))
            : 0;
    auto *self = const_cast<TableView *>(this);
    // A delegate's heights replace the fixed ones for headers, footers and rows; negative heights
    // count as 0.
    s.headerHeight = std::max<qreal>(0, m_delegate ? m_delegate->heightForHeaderInSection(self, section)
                                                   : m_sectionHeaderHeight);
    s.footerHeight = std::max<qreal>(0, m_delegate ? m_delegate->heightForFooterInSection(self, section)
                                                   : m_sectionFooterHeight);
    // Prefix sums: heights 44, 0 and 30 give rowTops {0, 44, 44, 74} and rows() 3; the zero-height
    // row has a top but no extent.
    s.rowTops.resize(rows + 1);
    qreal y = 0;
    for (int r = 0; r < rows; ++r) {
        s.rowTops[r] = y;
        const qreal h =
            m_delegate ? m_delegate->heightForRowAtIndexPath(self, IndexPath{section, r}) : m_rowHeight;
        y += std::max<qreal>(0, h);
    }
    s.rowTops[rows] = y;
    return s;
}

void TableView::layoutSections()
{
    m_sectionsTop = m_tableHeaderView ? contentFrame(m_tableHeaderView).height() : 0;
    qreal y = m_sectionsTop;
    for (Section &s : m_sections) {
        s.top = y;
        // bottom() is the rows' end plus the footer, measured from below the header, so the header
        // is added separately.
        y = s.top + s.headerHeight + s.bottom();
    }
    m_sectionsBottom = y;
    updateContentSize();
}

void TableView::updateContentSize()
{
    const qreal footer = m_tableFooterView ? contentFrame(m_tableFooterView).height() : 0;
    const QSizeF size(width(), m_sectionsBottom + footer);
    if (size != contentSize())
        setContentSize(size);
}

void TableView::reloadData()
{
    // Cleared first because relayout below runs layoutSubviews, which would otherwise call
    // reloadData again.
    m_needsReload = false;
    // Old index paths lose meaning, so all visible cells go to the pool and the selection and
    // pressed row are dropped.
    m_cells.recycleVisible();
    dropSupplementaryViews();
    m_selected.reset();
    m_pressed.reset();
    m_sections.clear();
    if (m_dataSource) {
        const int count = std::max(0, m_dataSource->numberOfSections(this));
        m_sections.reserve(size_t(count));
        for (int s = 0; s < count; ++s)
            m_sections.push_back(measureSection(s));
    }
    layoutSections();
    relayout();
    update();
}

void TableView::dropSupplementaryViews()
{
    for (auto *views : {&m_headerViews, &m_footerViews}) {
        for (auto &view : *views)
            discardView(view);
        views->clear();
    }
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath &ip) const
{
    if (!isValid(ip))
        return {};
    const Section &s = m_sections[size_t(ip.section)];
    // Example: section top 100 and header 20 put row 1 of rowTops {0, 44, 44, 74} at y 164, with
    // height 0.
    const qreal y = s.top + s.headerHeight + s.rowTops[ip.row];
    return QRectF(0, y, width(), s.rowTops[ip.row + 1] - s.rowTops[ip.row]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section &s = m_sections[size_t(section)];
    return QRectF(0, s.top, width(), s.headerHeight);
}

QRectF TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section &s = m_sections[size_t(section)];
    return QRectF(0, s.top + s.headerHeight + s.rowTops.last(), width(), s.footerHeight);
}

QWidget *TableView::headerViewForSection(int section) const
{
    // Returns nullptr for a section without a header view, including one whose QPointer was
    // cleared when its view was deleted.
    return m_headerViews.value(section);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    if (m_sections.empty() || p.y() < m_sectionsTop || p.y() >= m_sectionsBottom || p.x() < 0 ||
        p.x() >= width())
        return std::nullopt;
    // upper_bound finds the first section starting below y; the one before it contains the point.
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), p.y(),
                               [](qreal y, const Section &s) { return y < s.top; });
    if (it == m_sections.begin())
        return std::nullopt;
    --it;
    const qreal y = p.y() - it->top - it->headerHeight;
    // A point in the section's header (negative y) or footer is on no row.
    if (y < 0 || y >= it->rowTops.last())
        return std::nullopt;
    // Example: with rowTops {0, 44, 44, 74} and y 50, the first top above 50 is at index 3, giving
    // row 2; at y 44 the zero-height row 1 is skipped the same way.
    const auto row = std::upper_bound(it->rowTops.begin(), it->rowTops.end(), y) - it->rowTops.begin() - 1;
    return IndexPath{int(it - m_sections.begin()), int(row)};
}

void TableView::layoutSubviews()
{
    if (m_needsReload) {
        // A pending reload replaces this pass; reloadData lays out again with the flag cleared.
        reloadData();
        return;
    }
    // A width change resizes the content width; the height only changes through layoutSections.
    if (std::abs(contentSize().width() - width()) > 0.5)
        updateContentSize();
    const QRectF visible = visibleContentRect();
    // Header and footer keep their heights and follow the table's width; the footer stays right
    // below the last section.
    if (m_tableHeaderView)
        setContentFrame(m_tableHeaderView, QRectF(0, 0, width(), contentFrame(m_tableHeaderView).height()));
    if (m_tableFooterView)
        setContentFrame(m_tableFooterView,
                        QRectF(0, m_sectionsBottom, width(), contentFrame(m_tableFooterView).height()));

    // The rows on screen, found by binary search in each section that meets the visible rectangle.
    std::vector<IndexPath> wanted;
    std::vector<int> visibleSections;
    for (int si = 0; si < int(m_sections.size()); ++si) {
        const Section &s = m_sections[size_t(si)];
        const qreal top = s.top;
        const qreal bottom = s.top + s.headerHeight + s.bottom();
        if (bottom <= visible.top())
            continue;
        // Sections are in order, so the first one starting below the visible area ends the search.
        if (top >= visible.bottom())
            break;
        visibleSections.push_back(si);
        const qreal rowsTop = s.top + s.headerHeight;
        const qreal y0 = visible.top() - rowsTop;
        const qreal y1 = visible.bottom() - rowsTop;
        const int rows = s.rows();
        // The search leaves out the end entry and finds the row containing y0; when y0 lies above
        // the rows (in the header), it gives -1, which becomes 0.
        int r = int(std::upper_bound(s.rowTops.begin(), s.rowTops.end() - 1, y0) - s.rowTops.begin()) - 1;
        for (r = std::max(r, 0); r < rows && s.rowTops[r] < y1; ++r) {
            // Rows ending above the visible top and zero-height rows get no cell.
            if (s.rowTops[r + 1] > y0 && s.rowTops[r + 1] > s.rowTops[r])
                wanted.push_back(IndexPath{si, r});
        }
    }

    // Cells that left the screen go to the pool first, so the new rows can reuse them.
    m_cells.keepOnly(wanted);
    for (const IndexPath &ip : wanted) {
        TableViewCell *cell = m_cells.cellAt(ip);
        const bool fresh = !cell;
        if (fresh) {
            // The data source may return no cell; a plain placeholder cell keeps the row laid out.
            cell = m_dataSource ? m_dataSource->cellForRowAtIndexPath(this, ip) : nullptr;
            if (!cell) {
                qCWarning(lcUI, "TableView: no cell for row %d of section %d", ip.row, ip.section);
                cell = new TableViewCell;
            }
            configureCell(cell);
            // Newly shown cells take their selection from m_selected, which selectRowAtIndexPath
            // may have set while the row was off screen.
            cell->setSelected(m_selected == ip);
            m_cells.visible()[ip] = cell;
        }
        // Cells that stay are moved too, since rows above them may have changed height.
        setContentFrame(cell, rectForRowAtIndexPath(ip));
        if (fresh) {
            // willDisplayCell runs only for newly shown cells, after their frame is set and before
            // they are shown.
            if (m_delegate)
                m_delegate->willDisplayCell(this, cell, ip);
            cell->show();
        }
    }

    // Section headers (pinned to the top of the visible area in plain tables) and footers.
    for (auto *views : {&m_headerViews, &m_footerViews}) {
        for (auto it = views->begin(); it != views->end();) {
            // binary_search works because visibleSections was filled in increasing order.
            if (!std::binary_search(visibleSections.begin(), visibleSections.end(), it.key())) {
                discardView(it.value());
                it = views->erase(it);
            } else {
                ++it;
            }
        }
    }
    for (int si : visibleSections) {
        placeSupplementaryView(m_headerViews, si, true, visible);
        placeSupplementaryView(m_footerViews, si, false, visible);
    }
}

void TableView::placeSupplementaryView(QHash<int, QPointer<QWidget>> &views, int section, bool header,
                                       const QRectF &visible)
{
    QRectF rect = header ? rectForHeaderInSection(section) : rectForFooterInSection(section);
    // A plain table's header sticks to the top of the visible area while its section is on screen.
    if (header && m_style == Style::Plain) {
        const Section &s = m_sections[size_t(section)];
        const qreal pin = visible.top() + contentInset().top;
        // The header stops where its bottom meets the section's end. Example: top 100, header 20,
        // rows 88, no footer gives last 188; a pin at 150 stays, one at 300 becomes 188.
        const qreal last = std::max(s.top, s.top + s.headerHeight + s.bottom() - s.headerHeight);
        rect.moveTop(std::clamp(pin, s.top, last));
    }
    auto existing = views.find(section);
    // A zero-height or off-screen view is discarded and asked for again when it comes back.
    if (rect.height() <= 0 || !rect.intersects(visible)) {
        if (existing != views.end()) {
            discardView(existing.value());
            views.erase(existing);
        }
        return;
    }
    // The QPointer is null when the view was deleted elsewhere; the delegate is then asked again.
    QWidget *view = existing != views.end() ? existing.value().data() : nullptr;
    if (!view) {
        if (!m_delegate)
            return;
        view = header ? m_delegate->viewForHeaderInSection(this, section)
                      : m_delegate->viewForFooterInSection(this, section);
        if (!view)
            return;
        views.insert(section, view);
    }
    setContentFrame(view, rect);
    view->show();
    // Raised so that a pinned header stays above the cells it covers.
    view->raise();
}

void TableView::contentChildFrameChanged(QWidget *child)
{
    // Only the header's and footer's frames affect section positions and the content size.
    if (child && (child == m_tableHeaderView || child == m_tableFooterView)) {
        layoutSections();
        relayout();
    }
}

// ---------------------------------------------------------------------------------------------------
// Batch updates

void TableView::beginUpdates()
{
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // An unmatched endUpdates is ignored.
    if (m_updateDepth == 0)
        return;
    // Only the outermost endUpdates applies the batch.
    if (--m_updateDepth > 0)
        return;
    QList<Update> updates;
    // Swapping empties the pending list first, so updates made while applying start a new list.
    updates.swap(m_pendingUpdates);
    applyUpdates(updates);
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation)
{
    // The animation is ignored; rows change at once.
    addUpdate(Update{Update::Insert, indexPaths});
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation)
{
    addUpdate(Update{Update::Delete, indexPaths});
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation)
{
    addUpdate(Update{Update::Reload, indexPaths});
}

void TableView::addUpdate(const Update &update)
{
    if (m_updateDepth > 0)
        m_pendingUpdates.append(update);
    else
        applyUpdates({update});
}

void TableView::applyUpdates(const QList<Update> &updates)
{
    if (updates.isEmpty())
        return;
    const int sections = int(m_sections.size());
    // Sections cannot be added or removed by a batch, so a change in their count, a pending reload
    // or a missing data source means a full reload.
    if (m_needsReload || !m_dataSource || m_dataSource->numberOfSections(this) != sections) {
        reloadData();
        return;
    }
    std::vector<int> oldRows;
    oldRows.reserve(m_sections.size());
    for (const Section &s : m_sections)
        oldRows.push_back(s.rows());
    const auto changes = TableUpdates::collect(updates, oldRows);
    std::vector<std::vector<int>> oldToNew;
    // The loop stops at the first section whose map fails; the size check below then catches it.
    for (int si = 0; changes && si < sections; ++si) {
        const int newRows = std::max(0, m_dataSource->numberOfRowsInSection(this, si));
        auto map = TableUpdates::mapOldRowsToNew(oldRows[size_t(si)], newRows, (*changes)[size_t(si)]);
        if (!map)
            break;
        oldToNew.push_back(std::move(*map));
    }
    if (!changes || int(oldToNew.size()) != sections) {
        qCWarning(lcUI, "TableView: row update does not match the data source; reloading");
        reloadData();
        return;
    }
    moveCells(*changes, oldToNew);
}

void TableView::moveCells(const std::vector<TableUpdates::SectionChanges> &changes,
                          const std::vector<std::vector<int>> &oldToNew)
{
    // Cells of surviving rows stay (renumbered); deleted and reloaded rows give theirs back.
    if (m_pressed) {
        // The pressed row may move or vanish, so the press ends before cells are renumbered.
        if (TableViewCell *cell = cellForRowAtIndexPath(*m_pressed))
            cell->setHighlighted(false);
        m_pressed.reset();
    }
    std::map<IndexPath, TableViewCell *> previous;
    // Renumbered cells go into an emptied map, so a new key cannot overwrite a cell not yet moved.
    previous.swap(m_cells.visible());
    for (auto &[ip, cell] : previous) {
        const auto s = size_t(ip.section);
        const int row = oldToNew[s][size_t(ip.row)];
        // Reloaded rows give their cells back so the next layout asks the data source for them
        // anew.
        if (row < 0 || changes[s].reloaded.count(ip.row))
            m_cells.recycle(cell);
        else
            m_cells.visible()[IndexPath{ip.section, row}] = cell;
    }
    if (m_selected) {
        // The selection follows its row; a deleted row loses it.
        const int row = oldToNew[size_t(m_selected->section)][size_t(m_selected->row)];
        if (row < 0)
            m_selected.reset();
        else
            m_selected->row = row;
    }
    for (int si = 0; si < int(m_sections.size()); ++si) {
        // Changed sections are measured again so their heights include the new and reloaded rows;
        // unchanged ones keep their heights.
        if (!changes[size_t(si)].isEmpty())
            m_sections[size_t(si)] = measureSection(si);
    }
    layoutSections();
    relayout();
    update();
}

// ---------------------------------------------------------------------------------------------------
// Selection and queries

void TableView::selectRowAtIndexPath(const IndexPath &ip, bool animated, ScrollPosition position)
{
    if (!isValid(ip))
        return;
    // Only one row is selected: selecting another deselects the previous one.
    if (m_selected && *m_selected != ip)
        deselectRowAtIndexPath(*m_selected, false);
    m_selected = ip;
    // An off-screen row has no cell; layoutSubviews marks its cell selected when it appears.
    if (TableViewCell *cell = cellForRowAtIndexPath(ip))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &ip, bool animated)
{
    if (m_selected == ip)
        m_selected.reset();
    if (TableViewCell *cell = cellForRowAtIndexPath(ip))
        cell->setSelected(false, animated);
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &ip) const
{
    return m_cells.cellAt(ip);
}

QList<TableViewCell *> TableView::visibleCells() const
{
    return m_cells.visibleCells();
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    return m_cells.visibleIndexPaths();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    return m_cells.indexPathOf(cell);
}

void TableView::scrollToRowAtIndexPath(const IndexPath &ip, ScrollPosition position, bool animated)
{
    if (!isValid(ip))
        return;
    const QRectF rect = rectForRowAtIndexPath(ip);
    const EdgeInsets in = contentInset();
    const qreal viewTop = contentOffset().y() + in.top;
    const qreal viewBottom = contentOffset().y() + height() - in.bottom;
    // None scrolls only as far as needed to show the row, to the nearest edge; a fully visible row
    // doesn't scroll.
    if (position == ScrollPosition::None) {
        if (rect.top() < viewTop)
            position = ScrollPosition::Top;
        else if (rect.bottom() > viewBottom)
            position = ScrollPosition::Bottom;
        else
            return;
    }
    qreal y = 0;
    // Example: height 400, no insets, row from 500 to 544: Top gives offset 500, Middle 322,
    // Bottom 144.
    switch (position) {
    case ScrollPosition::Top:
        y = rect.top() - in.top;
        break;
    case ScrollPosition::Middle:
        y = rect.center().y() - (in.top + height() - in.bottom) / 2;
        break;
    default:
        y = rect.bottom() - height() + in.bottom;
        break;
    }
    // The offset is kept within the scroll range, so rows near either end can't scroll past it.
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

// ---------------------------------------------------------------------------------------------------
// Painting and taps

QColor TableView::backgroundColor() const
{
    // A default-constructed QColor is invalid, so the style's colour is used until one is set.
    if (m_backgroundColor.isValid())
        return m_backgroundColor;
    return m_style == Style::Grouped ? kGroupedBackground : kPlainBackground;
}

void TableView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
    contentView()->update();
}

void TableView::paintContentBackground(QPainter &painter, const QRect &)
{
    painter.fillRect(rect(), backgroundColor());
    // A plain table without a footer view lines the empty space below its rows.
    if (m_style != Style::Plain || m_separatorStyle != SeparatorStyle::SingleLine || m_tableFooterView ||
        m_rowHeight < 1)
        return;
    // end is the bottom of the last section in view coordinates.
    const qreal end = m_sectionsBottom - contentOffset().y();
    const int left = int(m_separatorInset.left);
    const int right = width() - int(m_separatorInset.right);
    // A line at the bottom of each empty row: with end 300 and rows of 44, one-pixel lines at 343,
    // 387 and so on; right > left skips insets wider than the table.
    for (qreal y = end + m_rowHeight; y - 1 < height() && right > left; y += m_rowHeight) {
        if (y > 0)
            painter.fillRect(QRect(left, int(y) - 1, right - left, 1), m_separatorColor);
    }
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    // The scroll view sees the press first, so its dragging state is current before isDragging is
    // checked.
    ScrollView::mousePressEvent(event);
    // Any earlier press ends before a new one starts.
    cancelPress();
    // (A double click's second press comes here too, as QWidget passes it on: it presses no row.)
    if (!m_allowsSelection || isDragging() || event->button() != Qt::LeftButton ||
        event->type() == QEvent::MouseButtonDblClick)
        return;
    m_pressed = indexPathForRowAtPoint(mapToContent(event->position()));
    if (!m_pressed)
        return;
    // The global position measures pointer travel regardless of content scrolling.
    m_pressPosition = event->globalPosition();
    if (TableViewCell *cell = cellForRowAtIndexPath(*m_pressed))
        cell->setHighlighted(true);
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    ScrollView::mouseMoveEvent(event);
    const QPointF d = event->globalPosition() - m_pressPosition;
    // Moving past the threshold turns the press into a drag, not a tap.
    if (m_pressed && std::hypot(d.x(), d.y()) > kDragThreshold)
        cancelPress();
}

void TableView::mouseReleaseEvent(QMouseEvent *event)
{
    ScrollView::mouseReleaseEvent(event);
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    // Copied before cancelPress resets m_pressed.
    const IndexPath ip = *m_pressed;
    const QPointF d = event->globalPosition() - m_pressPosition;
    cancelPress();
    // Both conditions keep a drag, or a release on another row, from selecting.
    if (std::hypot(d.x(), d.y()) > kDragThreshold ||
        indexPathForRowAtPoint(mapToContent(event->position())) != ip)
        return;
    // The row is selected without scrolling before the delegate hears of it.
    selectRowAtIndexPath(ip, false, ScrollPosition::None);
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(this, ip);
}

void TableView::cancelPress()
{
    if (!m_pressed)
        return;
    if (TableViewCell *cell = cellForRowAtIndexPath(*m_pressed))
        cell->setHighlighted(false);
    m_pressed.reset();
}

void TableView::touchesCancelled()
{
    // The scroll view took over the touch, so the pressed row loses its highlight and cannot
    // become a tap.
    cancelPress();
}
