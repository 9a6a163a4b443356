#pragma once

#include "Account/PointsHistoryViewController.h"

// The signed-in user's task history ("Main"/"TaskHistoryViewController"): one row per completed task
// with the points it earned.
class TaskHistoryViewController : public PointsHistoryViewController
{
    Q_OBJECT
public:
    TaskHistoryViewController();

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    HTTPTask *requestPage(qint64 pageIndex, const QString &uid, APIClient::Success success,
                          APIClient::Failure failure) override;
};
