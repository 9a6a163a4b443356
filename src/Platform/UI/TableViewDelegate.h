#pragma once

#include "UI/IndexPath.h"

#include <QtGlobal>

class QWidget;
class TableView;
class TableViewCell;

// How a TableView lays out and what it reports. Every method has a default: heights come from the
// table's rowHeight, sectionHeaderHeight and sectionFooterHeight; no header or footer views.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
    virtual qreal heightForHeaderInSection(TableView *tableView, int section);
    // A new view each time; the table owns it and deletes it when the header leaves the screen.
    virtual QWidget *viewForHeaderInSection(TableView *tableView, int section);
    virtual qreal heightForFooterInSection(TableView *tableView, int section);
    virtual QWidget *viewForFooterInSection(TableView *tableView, int section);
    // Just before a cell comes on screen.
    virtual void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath);
    // A tap selected the row (after the cell shows as selected).
    virtual void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
};
