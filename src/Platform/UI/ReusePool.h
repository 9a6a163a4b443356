#pragma once

#include "UI/IndexPath.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The cell widgets of a scrolling list (TableView, CollectionView): the ones on screen by index path,
// and the ones that left the screen, pooled by reuse identifier until a new row or item takes them.
// Cells without an identifier are deleted (later) instead of pooled. Cell is a QWidget with
// reuseIdentifier(), setHighlighted(bool) and prepareForReuse(), which lets ReusePool set its
// m_reuseIdentifier.
template <class Cell> class ReusePool
{
public:
    using Factory = std::function<Cell *()>;
    using Visible = std::map<IndexPath, Cell *>;

    void registerCell(const QString &identifier, Factory factory)
    {
        m_factories.insert(identifier, std::move(factory));
    }

    // A pooled cell (prepared for reuse) or nullptr.
    Cell *dequeue(const QString &identifier)
    {
        auto it = m_pool.find(identifier);
        if (it == m_pool.end() || it->isEmpty())
            return nullptr;
        Cell *cell = it->takeLast();
        cell->prepareForReuse();
        return cell;
    }

    // A pooled cell or one from the factory registered for the identifier (nullptr without either).
    Cell *dequeueOrMake(const QString &identifier)
    {
        if (Cell *cell = dequeue(identifier))
            return cell;
        auto factory = m_factories.value(identifier);
        Cell *cell = factory ? factory() : nullptr;
        if (cell && cell->m_reuseIdentifier.isEmpty())
            cell->m_reuseIdentifier = identifier; // a registered cell is recycled under its identifier
        return cell;
    }

    // Takes a cell off the screen: into the pool of its identifier, or deleted without one.
    void recycle(Cell *cell)
    {
        cell->hide();
        cell->setHighlighted(false);
        if (cell->reuseIdentifier().isEmpty())
            cell->deleteLater();
        else
            m_pool[cell->reuseIdentifier()].append(cell);
    }

    // The cells on screen. The views change the map directly when they renumber or add cells.
    Visible &visible() { return m_visible; }
    const Visible &visible() const { return m_visible; }

    Cell *cellAt(const IndexPath &indexPath) const
    {
        auto it = m_visible.find(indexPath);
        return it == m_visible.end() ? nullptr : it->second;
    }

    std::optional<IndexPath> indexPathOf(const Cell *cell) const
    {
        for (const auto &[ip, c] : m_visible) {
            if (c == cell)
                return ip;
        }
        return std::nullopt;
    }

    QList<Cell *> visibleCells() const
    {
        QList<Cell *> cells;
        cells.reserve(qsizetype(m_visible.size()));
        for (const auto &[ip, cell] : m_visible)
            cells << cell;
        return cells;
    }

    QList<IndexPath> visibleIndexPaths() const
    {
        QList<IndexPath> paths;
        paths.reserve(qsizetype(m_visible.size()));
        for (const auto &[ip, cell] : m_visible)
            paths << ip;
        return paths;
    }

    // Recycles every cell on screen.
    void recycleVisible()
    {
        for (auto &[ip, cell] : m_visible)
            recycle(cell);
        m_visible.clear();
    }

    // Recycles the cell on screen at the index path, if any.
    void recycleVisible(const IndexPath &indexPath)
    {
        auto it = m_visible.find(indexPath);
        if (it != m_visible.end()) {
            recycle(it->second);
            m_visible.erase(it);
        }
    }

    // Keeps the cells of the wanted index paths (sorted) on screen and recycles the others first, so
    // that the rows or items still to be filled can reuse them.
    void keepOnly(const std::vector<IndexPath> &wanted)
    {
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
                ++it;
            } else {
                recycle(it->second);
                it = m_visible.erase(it);
            }
        }
    }

    // Every cell widget held, on screen or pooled.
    int cellCount() const
    {
        int count = int(m_visible.size());
        for (const auto &list : m_pool)
            count += int(list.size());
        return count;
    }

private:
    Visible m_visible;
    QHash<QString, QList<Cell *>> m_pool;
    QHash<QString, Factory> m_factories;
};
