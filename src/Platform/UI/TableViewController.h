#pragma once

#include "UI/TableView.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"
#include "UI/ViewController.h"

// A screen whose view is a table, plain or grouped. The screen is the table's data source and
// delegate: subclasses override the methods of both that they need (no rows by default).
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit TableViewController(TableView::Style style = TableView::Style::Plain, QObject *parent = nullptr);
    ~TableViewController() override;

    // The screen's view (made on first access, as view()).
    TableView *tableView();
    TableView::Style style() const { return m_style; }

    int numberOfRowsInSection(TableView *tableView, int section) override;
    // A plain cell without reuse identifier; subclasses that show rows return their own cells.
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;

private:
    TableView::Style m_style;
};
