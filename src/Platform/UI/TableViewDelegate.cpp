/*
 * Supplies default delegate answers: row, header and footer heights are read from the table's own
 * settings, no header or footer views are given, and the notifications do nothing. Subclasses
 * override only what differs.
 */
#include "TableViewDelegate.h"

#include "UI/TableView.h"

qreal TableViewDelegate::heightForRowAtIndexPath(TableView *tableView, const IndexPath &)
{
    return tableView->rowHeight();
}

qreal TableViewDelegate::heightForHeaderInSection(TableView *tableView, int)
{
    return tableView->sectionHeaderHeight();
}

QWidget *TableViewDelegate::viewForHeaderInSection(TableView *, int)
{
    // Null means the section shows no header view.
    return nullptr;
}

qreal TableViewDelegate::heightForFooterInSection(TableView *tableView, int)
{
    return tableView->sectionFooterHeight();
}

QWidget *TableViewDelegate::viewForFooterInSection(TableView *, int)
{
    return nullptr;
}

void TableViewDelegate::willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}

void TableViewDelegate::didSelectRowAtIndexPath(TableView *, const IndexPath &) {}
