/*
 * Drives the paged history list for whichever subclass supplies requestPage. A pull sends page 0
 * and replaces the rows, and a scroll to the end sends the page after m_pageindex and appends it;
 * both first write the page, user and channel into the controller's parameters. Each request
 * captures the uid at the moment it is sent, so the page is asked for that user even if the
 * session changes while it is pending. A sign-out empties the rows and puts the index back to 0.
 */
#include "PointsHistoryViewController.h"

#include "Common/PointsClient.h"
#include "Common/QXUser.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"

#include "UI/BarButtonItem.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"

#include <QPointer>

namespace {
const QString kDataFailure = QStringLiteral("数据异常");
} // namespace

PointsHistoryViewController::PointsHistoryViewController() : HTTPTableViewController(TableView::Style::Plain)
{}

void PointsHistoryViewController::viewDidLoad()
{
    HTTPTableViewController::viewDidLoad();
    auto *back = new BarButtonItem(QIcon(QStringLiteral(":/comments/item_back.svg")), BarButtonItem::Plain,
                                   [this] { pop(); });
    back->setTintColor(Qt::white);
    navigationItem()->setLeftBarButtonItem(back);
    // The records (card codes among them) are the reader's: the screen empties at sign-out, also
    // while it waits, hidden, on a tab's stack.
    connect(QXUser::sharedInstance(), &QXUser::uidChanged, this, [this] {
        // Only a sign-out with rows on screen clears anything: a new user signing in, or a
        // sign-out over an empty list, leaves the screen as it is.
        if (!QXUser::sharedInstance()->uid().isEmpty() || list().isEmpty())
            return;
        m_pageindex = 0;
        // Zero rows with isUp true replace the list rather than append to it.
        bindRows({}, 0, true);
    });
    // The first page is loaded through the same pull path that a drag by the user would take.
    PullToRefresh::triggerPullToRefresh(tableView());
}

void PointsHistoryViewController::viewDidLayoutSubviews()
{
    HTTPTableViewController::viewDidLayoutSubviews();
    tableView()->setSeparatorInset(EdgeInsets{});
}

void PointsHistoryViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    cell->setSeparatorInset(EdgeInsets{});
    cell->setLayoutMargins(EdgeInsets{});
}

void PointsHistoryViewController::pop()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void PointsHistoryViewController::setPageParameters(qint64 pageIndex)
{
    parameters().insert(QStringLiteral("pageindex"), pageIndex);
    parameters().insert(QStringLiteral("userid"), QXUser::sharedInstance()->uid());
    parameters().insert(QStringLiteral("channel"), PointsClient::channel());
}

void PointsHistoryViewController::pullToRefresh()
{
    // Reset before sending, so a scroll after this pull asks for page 1.
    m_pageindex = 0;
    setPageParameters(0);
    const QString uid = QXUser::sharedInstance()->uid();
    QPointer<PointsHistoryViewController> self(this);
    sendRefresh(
        [self, uid](APIClient::Success success, APIClient::Failure failure) {
            return self->requestPage(0, uid, success, failure);
        },
        [self](const QJsonValue &answer) { self->bindResponseObject(answer, true); },
        [self] { Feedback::showMessageHUD(self, kDataFailure, kFailureSeconds); });
}

void PointsHistoryViewController::infiniteScroll()
{
    // The index moves on only when the page arrives: a failed page is asked for again.
    const qint64 next = m_pageindex + 1;
    setPageParameters(next);
    const QString uid = QXUser::sharedInstance()->uid();
    QPointer<PointsHistoryViewController> self(this);
    sendLoadMore(
        [self, next, uid](APIClient::Success success, APIClient::Failure failure) {
            return self->requestPage(next, uid, success, failure);
        },
        [self, next](const QJsonValue &answer) {
            // Example: with index 2 shown, this asks for page 3; an answer without the data list
            // returns here, m_pageindex stays 2, and the next scroll asks for page 3 again.
            if (!PointsClient::listPage(answer))
                return;
            self->m_pageindex = next;
            self->bindResponseObject(answer, false);
        },
        {});
}

void PointsHistoryViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    // listPage yields nothing for a malformed answer, so the rows stay as they were.
    const std::optional<PointsClient::Page> page = PointsClient::listPage(responseObject);
    if (page)
        bindRows(page->rows, page->count, isUp);
}
