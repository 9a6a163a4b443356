#pragma once

#include "Common/HTTPTableViewController.h"

// Test and tour tooling: a plain list over one news channel of the portal ("?class=list" with the
// channel's typeid), its rows taken from the answer's "data"."list" and shown as title and summary.
class DemoNewsListViewController : public HTTPTableViewController
{
    Q_OBJECT
public:
    explicit DemoNewsListViewController(int typeId = 1, QObject *parent = nullptr);

    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
};
