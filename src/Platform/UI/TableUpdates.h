#pragma once

#include "UI/IndexPath.h"

#include <QList>

#include <optional>
#include <set>
#include <vector>

// The bookkeeping of a table's batch update, apart from the widget: which rows of each section a
// batch deletes, inserts and reloads, whether that fits the row counts before and after, and where
// each old row ends up. TableView moves its cells by the result.
namespace TableUpdates {

// One call of a batch: inserted paths are in the numbering after the batch, deleted and reloaded
// ones in the numbering before it.
struct RowUpdate
{
    enum Kind { Insert, Delete, Reload } kind;
    QList<IndexPath> paths;
};

struct SectionChanges
{
    std::set<int> deleted;
    std::set<int> inserted;
    std::set<int> reloaded;
    bool isEmpty() const { return deleted.empty() && inserted.empty() && reloaded.empty(); }
};

// The changes of a batch per section, given each section's row count before it; nothing when a path
// names a section that does not exist, a negative row, or (deleted and reloaded paths) a row past the
// old count.
std::optional<std::vector<SectionChanges>> collect(const QList<RowUpdate> &updates,
                                                   const std::vector<int> &oldRows);

// For each of oldRows rows its row after the update, or -1 for a deleted row; nothing when newRows is
// not oldRows less the deleted plus the inserted rows, or an inserted row lies past the new count.
std::optional<std::vector<int>> mapOldRowsToNew(int oldRows, int newRows, const SectionChanges &changes);

} // namespace TableUpdates
