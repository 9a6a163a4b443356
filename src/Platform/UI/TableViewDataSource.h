#pragma once

#include "UI/IndexPath.h"

class TableView;
class TableViewCell;

// What a TableView shows: sections, rows and the cell of each row.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView *) { return 1; }
    virtual int numberOfRowsInSection(TableView *tableView, int section) = 0;
    // The cell for a row: a recycled one from TableView::dequeueReusableCell or a new one. The table
    // takes ownership; cells without a reuse identifier are deleted when they leave the screen.
    virtual TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) = 0;
};
