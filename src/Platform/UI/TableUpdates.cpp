/*
 * Turns a batch of insert, delete and reload calls into per-section row sets, rejecting paths
 * outside the old table. It then checks each section's new row count and numbers the surviving old
 * rows in the new order.
 */
#include "TableUpdates.h"

#include <algorithm>

namespace TableUpdates {

std::optional<std::vector<SectionChanges>> collect(const QList<RowUpdate> &updates,
                                                   const std::vector<int> &oldRows)
{
    const int sections = int(oldRows.size());
    std::vector<SectionChanges> changes(oldRows.size());
    for (const RowUpdate &u : updates) {
        for (const IndexPath &ip : u.paths) {
            if (ip.section < 0 || ip.section >= sections || ip.row < 0)
                return std::nullopt;
            SectionChanges &s = changes[size_t(ip.section)];
            // Sets drop duplicate paths. Inserted rows are in the new numbering, so only their
            // sign is checked here; mapOldRowsToNew checks them against the new count.
            if (u.kind == RowUpdate::Insert)
                s.inserted.insert(ip.row);
            else if (ip.row >= oldRows[size_t(ip.section)])
                return std::nullopt;
            else
                (u.kind == RowUpdate::Delete ? s.deleted : s.reloaded).insert(ip.row);
        }
    }
    return changes;
}

std::optional<std::vector<int>> mapOldRowsToNew(int oldRows, int newRows, const SectionChanges &changes)
{
    // The data source already holds the new rows: its count has to match the update.
    if (newRows != oldRows - int(changes.deleted.size()) + int(changes.inserted.size()) ||
        (!changes.inserted.empty() && *changes.inserted.rbegin() >= newRows))
        return std::nullopt;
    std::vector<int> map(size_t(std::max(0, oldRows)), -1);
    int next = 0;
    for (int r = 0; r < oldRows; ++r) {
        if (changes.deleted.count(r))
            continue;
        // Example: 4 old rows, deleted {1}, inserted {0}. Row 0 skips new 0 and gets 1, row 1
        // stays -1, and rows 2 and 3 get 2 and 3.
        while (changes.inserted.count(next))
            ++next;
        map[size_t(r)] = next++;
    }
    return map;
}

} // namespace TableUpdates
