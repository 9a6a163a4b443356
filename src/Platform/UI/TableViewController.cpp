/*
 * Provides a screen whose loadView() builds a TableView the size of the screen and registers the
 * screen itself as the table's data source and delegate. The destructor detaches both roles before
 * the base class deletes the view. The defaults show no rows.
 */
#include "TableViewController.h"

#include "UI/TableViewCell.h"
#include "UI/Window.h"

TableViewController::TableViewController(TableView::Style style, QObject *parent)
    : ViewController(parent), m_style(style)
{}

TableViewController::~TableViewController()
{
    // The view outlives this part of the screen (the base deletes it): it must not call back.
    if (auto *table = qobject_cast<TableView *>(isViewLoaded() ? view() : nullptr)) {
        // The view is only touched when already loaded, so destruction never creates one. Cleared
        // pointers keep the surviving view from calling into this object.
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

TableView *TableViewController::tableView()
{
    // This is null if a subclass's loadView() returns something other than a TableView.
    return qobject_cast<TableView *>(view());
}

QWidget *TableViewController::loadView()
{
    auto *table = new TableView(m_style);
    table->resize(Window::screenSize());
    table->setDataSource(this);
    table->setDelegate(this);
    return table;
}

int TableViewController::numberOfRowsInSection(TableView *, int)
{
    return 0;
}

TableViewCell *TableViewController::cellForRowAtIndexPath(TableView *, const IndexPath &)
{
    // Per the data-source contract, the table takes ownership of this cell.
    return new TableViewCell(TableViewCell::Style::Default, QString());
}
