#pragma once

#include "UI/CollectionViewFlowLayout.h"
#include "UI/IndexPath.h"
#include "UI/ReusePool.h"
#include "UI/ScrollView.h"

#include <QList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;

// A vertically scrolling grid of items in sections, laid out by a flow layout, on a ScrollView. Only
// the items on screen have cell widgets; cells that leave the screen go to a reuse pool by identifier.
class CollectionView : public ScrollView
{
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, CenteredVertically, Bottom };

    explicit CollectionView(const CollectionViewFlowLayout &layout = {}, QWidget *parent = nullptr);
    ~CollectionView() override;

    const CollectionViewFlowLayout &collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(const CollectionViewFlowLayout &layout);

    // Neither is owned; both must outlive the view or be unset first.
    CollectionViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(CollectionViewDataSource *dataSource);
    CollectionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CollectionViewDelegate *delegate);

    // Reuse: the factory registered for an identifier makes a cell when the pool is empty.
    void registerCell(const QString &identifier, std::function<CollectionViewCell *()> factory);
    // A recycled cell (prepared for reuse) or a new one from the factory; nullptr without either.
    CollectionViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &indexPath);

    void reloadData();
    void reloadItemsAtIndexPaths(const QList<IndexPath> &indexPaths);
    int numberOfSections() const { return int(m_frames.size()); }
    int numberOfItemsInSection(int section) const;

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }
    void selectItemAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectItemAtIndexPath(const IndexPath &indexPath, bool animated);
    QList<IndexPath> indexPathsForSelectedItems() const;

    // Geometry and visible cells (content coordinates).
    CollectionViewCell *cellForItemAtIndexPath(const IndexPath &indexPath) const;
    QList<CollectionViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell *cell) const;
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF &contentPoint) const;
    QRectF rectForItemAtIndexPath(const IndexPath &indexPath) const;
    void scrollToItemAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated);

    // Every cell widget the view holds, on screen or in the reuse pools.
    int cellWidgetCount() const;

protected:
    void layoutSubviews() override;
    void touchesCancelled() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Line
    {
        qreal top;
        qreal bottom;
        int section;
        int first;
        int count;
    };

    bool isValid(const IndexPath &indexPath) const;
    void scheduleReload();
    void computeLayout();

    CollectionViewFlowLayout m_layout;
    CollectionViewDataSource *m_dataSource = nullptr;
    CollectionViewDelegate *m_delegate = nullptr;
    bool m_allowsSelection = true;

    std::vector<std::vector<QRectF>> m_frames; // per section, per item
    std::vector<Line> m_lines;                 // in order of y

    ReusePool<CollectionViewCell> m_cells;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_pressed;
    bool m_needsReload = true;
};
