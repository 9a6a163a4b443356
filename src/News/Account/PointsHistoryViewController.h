#pragma once

#include "Common/APIClient.h"
#include "Common/HTTPTableViewController.h"

// What the order and the task histories share: a paged list of the signed-in user's records at the
// points service, by page index (0 for the first page, 10 records a page). A pull loads page 0 and
// replaces the rows; scrolling to the end loads the page after the last one shown. A page that fails
// leaves the page index where it was, so the next attempt asks for the same page again. A failed first
// page shows "数据异常" for 1.5 s and keeps the rows. An answer that is not a dictionary with a
// "data" dictionary holding a "list" array changes nothing; records that are not dictionaries are
// left out.
class PointsHistoryViewController : public HTTPTableViewController
{
    Q_OBJECT
public:
    static constexpr double kFailureSeconds = 1.5;

    // The page last shown.
    qint64 pageindex() const { return m_pageindex; }

    void pop();

    void pullToRefresh() override;
    void infiniteScroll() override;
    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override;

    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath) override;

protected:
    PointsHistoryViewController();
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Sends the request of one page for the user.
    virtual HTTPTask *requestPage(qint64 pageIndex, const QString &uid, APIClient::Success success,
                                  APIClient::Failure failure) = 0;

private:
    void setPageParameters(qint64 pageIndex);

    qint64 m_pageindex = 0;
};
