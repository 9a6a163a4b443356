#pragma once

#include "UI/IndexPath.h"
#include "UI/ReusePool.h"
#include "UI/ScrollView.h"
#include "UI/TableUpdates.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A vertical list of rows in sections, on a ScrollView. Only the rows on screen have cell widgets;
// cells that leave the screen go to a reuse pool by their reuse identifier (or are deleted when they
// have none). Row heights are asked once per reload or update and kept with their prefix sums, so
// finding the rows of any offset is a binary search.
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class SeparatorStyle { None, SingleLine };
    enum class RowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }

    // Neither is owned; both must outlive the table or be unset first.
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate *delegate);

    // Defaults: rows 44; headers and footers 0 (plain) or 20 and 10 (grouped).
    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height) { m_rowHeight = height; }
    qreal sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(qreal height) { m_sectionHeaderHeight = height; }
    qreal sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(qreal height) { m_sectionFooterHeight = height; }

    // Above the first section and below the last, as tall as the view was sized (its size hint when
    // it never was, so an empty QWidget takes no room), following later resizes; the table owns
    // them and deletes a replaced one. A plain table without a footer view draws separators for
    // empty rows below its last row, so the list reads as a list; an empty footer view removes them.
    QWidget *tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(QWidget *view);
    QWidget *tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(QWidget *view);

    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color);
    // Left and right insets of the separator lines (cells may override theirs).
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &inset);

    // White (plain) or light grey (grouped) until set.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }

    // Cell reuse. A factory registered for an identifier makes a cell when the pool is empty.
    void registerCell(const QString &identifier, std::function<TableViewCell *()> factory);
    // A recycled cell (prepared for reuse) or nullptr.
    TableViewCell *dequeueReusableCell(const QString &identifier);
    // A recycled cell or one from the registered factory (nullptr without either).
    TableViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &indexPath);

    // Data.
    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    void beginUpdates();
    void endUpdates();
    // Inserted paths are in the numbering after the update, deleted and reloaded ones in the numbering
    // before it. Outside beginUpdates/endUpdates each call is its own update. Animations are not drawn.
    void insertRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);
    void deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);

    // Selection.
    void selectRowAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }

    // Geometry and visible cells (content coordinates).
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF &contentPoint) const;
    QRectF rectForRowAtIndexPath(const IndexPath &indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    QWidget *headerViewForSection(int section) const;
    void scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated);

    // Every cell widget the table holds, on screen or in the reuse pools.
    int cellWidgetCount() const;

protected:
    void layoutSubviews() override;
    void contentChildFrameChanged(QWidget *child) override;
    void touchesCancelled() override;
    // The table's background and the separators of empty rows, drawn by the content layer.
    void paintContentBackground(QPainter &painter, const QRect &dirty) override;
    // A tap on a row: a press and a release on the same row, the pointer never further than the drag
    // threshold from the press in between (a sideways drag that no scroll view takes is no tap
    // either). The second press of a double click starts none: a double click selects once.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The pressed row lets go without a tap.
    void cancelPress();

    struct Section
    {
        qreal top = 0;
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        QVector<qreal> rowTops; // rows + 1 entries: each row's top, then the end of the last row
        qreal bottom() const { return rowTops.last() + footerHeight; }
        int rows() const { return int(rowTops.size()) - 1; }
    };
    using Update = TableUpdates::RowUpdate;

    bool isValid(const IndexPath &indexPath) const;
    Section measureSection(int section) const;
    void scheduleReload();
    void layoutSections(); // positions of the sections, content size
    void updateContentSize();
    void dropSupplementaryViews();
    void placeSupplementaryView(QHash<int, QPointer<QWidget>> &views, int section, bool header,
                                const QRectF &visible);
    void addUpdate(const Update &update); // to the open batch, or applied at once
    // Checks a batch against the data source and moves the cells; reloads when they do not agree.
    void applyUpdates(const QList<Update> &updates);
    void moveCells(const std::vector<TableUpdates::SectionChanges> &changes,
                   const std::vector<std::vector<int>> &oldToNew);
    void configureCell(TableViewCell *cell) const;
    void separatorsChanged(); // configures the visible cells again

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    qreal m_rowHeight = 44;
    qreal m_sectionHeaderHeight = 0;
    qreal m_sectionFooterHeight = 0;
    QPointer<QWidget> m_tableHeaderView;
    QPointer<QWidget> m_tableFooterView;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor{200, 199, 204};
    EdgeInsets m_separatorInset{0, 15, 0, 0};
    QColor m_backgroundColor;
    bool m_allowsSelection = true;

    std::vector<Section> m_sections;
    qreal m_sectionsTop = 0;
    qreal m_sectionsBottom = 0;

    ReusePool<TableViewCell> m_cells;
    QHash<int, QPointer<QWidget>> m_headerViews;
    QHash<int, QPointer<QWidget>> m_footerViews;

    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_pressed;
    QPointF m_pressPosition; // global
    int m_updateDepth = 0;
    QList<Update> m_pendingUpdates;
    bool m_needsReload = true;
};
