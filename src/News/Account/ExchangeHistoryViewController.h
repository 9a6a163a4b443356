#pragma once

#include "Account/PointsHistoryViewController.h"

// The signed-in user's order history ("Main"/"ExchangeHistoryViewController"): one row per order with
// its state, order number and, for a completed card-code order, the button that shows the card code.
class ExchangeHistoryViewController : public PointsHistoryViewController
{
    Q_OBJECT
public:
    ExchangeHistoryViewController();

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    HTTPTask *requestPage(qint64 pageIndex, const QString &uid, APIClient::Success success,
                          APIClient::Failure failure) override;
};
