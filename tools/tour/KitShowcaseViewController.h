#pragma once

#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"
#include "UI/ViewController.h"

#include <QVariantList>

class JVBannerView;
class TableView;

// Tour tooling: one screen with the interface kit's tab strips, the picture banner and one row of
// each news cell kind, over pictures of the stand-in portal.
class KitShowcaseViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum class Content { Cells, Strips };
    KitShowcaseViewController(Content content, const QString &cacheHost);

    // Whether every picture shown has arrived (or failed).
    bool picturesSettled();
    // Scrolls the rows to their end (the picture strip, search and special rows).
    void scrollToEnd();

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void buildCells();
    void buildStrips();

    Content m_content;
    QString m_host;
    QVariantList m_rows;
    TableView *m_table = nullptr;
};
