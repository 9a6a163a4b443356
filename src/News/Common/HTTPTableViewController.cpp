#include "HTTPTableViewController.h"

#include "Common/APIClient.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Scheduler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace {
const QString kDataError = QStringLiteral("数据错误");
constexpr double kDataErrorSeconds = 1.0;
} // namespace

HTTPTableViewController::HTTPTableViewController(TableView::Style style, QObject *parent)
    : TableViewController(style, parent)
{}

HTTPTableViewController::~HTTPTableViewController() = default;

void HTTPTableViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    TableView *table = tableView();
    // No separator lines under the last row.
    table->setTableFooterView(new QWidget);
    QPointer<HTTPTableViewController> self(this);
    PullToRefresh::addPullToRefreshWithActionHandler(table, [self] {
        if (!self)
            return;
        // A screen closed within the delay sends nothing.
        Scheduler::after(
            kPullDelayMs,
            [self] {
                if (self)
                    self->pullToRefresh();
            },
            self.data());
    });
    table->addInfiniteScrollingWithActionHandler([self] {
        if (self)
            self->infiniteScroll();
    });
    table->setShowsInfiniteScrolling(false);
}

void HTTPTableViewController::pullToRefresh()
{
    m_parameters.remove(QStringLiteral("start"));
    QPointer<HTTPTableViewController> self(this);
    sendRefresh(
        [self](APIClient::Success success, APIClient::Failure failure) {
            return APIClient::sharedClient()->GET(self->m_URLString, self->m_parameters, std::move(success),
                                                  std::move(failure));
        },
        [self](const QJsonValue &responseObject) { self->bindResponseObject(responseObject, true); },
        [self] { Feedback::showMessageHUD(self, kDataError, kDataErrorSeconds); });
}

void HTTPTableViewController::refreshAtOnce()
{
    pullToRefresh();
    QPointer<HTTPTableViewController> self(this);
    Scheduler::after(
        kPullDelayMs,
        [self] {
            if (!self || !self->m_refreshing)
                return;
            // Still waiting: the header shows that the list loads (entering the loading state from
            // code runs no action, so nothing is sent twice).
            EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->tableView());
            if (header && header->state() == EWPullToRefreshView::Stopped)
                header->startAnimating();
        },
        this);
}

void HTTPTableViewController::infiniteScroll()
{
    m_parameters.insert(QStringLiteral("start"), int(m_list.size()));
    QPointer<HTTPTableViewController> self(this);
    sendLoadMore(
        [self](APIClient::Success success, APIClient::Failure failure) {
            return APIClient::sharedClient()->GET(self->m_URLString, self->m_parameters, std::move(success),
                                                  std::move(failure));
        },
        [self](const QJsonValue &responseObject) { self->bindResponseObject(responseObject, false); }, {});
}

void HTTPTableViewController::sendRefresh(const Request &request, Answered answered, Failed failed)
{
    TableView *table = tableView();
    table->setShowsInfiniteScrolling(false);
    // A load-more still running is no longer waited for: its spinner stops with it.
    table->stopInfiniteScrollingAnimation();
    const quint64 epoch = ++m_listEpoch;
    m_refreshing = true;
    QPointer<HTTPTableViewController> self(this);
    const auto finish = [self] {
        self->m_refreshing = false;
        ScreenCover::hideLoadingIndicator(self);
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->tableView()))
            header->stopAnimating();
    };
    request(
        [self, epoch, finish, answered](HTTPTask *, const QJsonValue &responseObject) {
            if (!self || epoch != self->m_listEpoch)
                return;
            ++self->m_listEpoch;
            finish();
            if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->tableView()))
                header->resetRefreshDate();
            if (answered)
                answered(responseObject);
        },
        [self, epoch, finish, failed](HTTPTask *, const HTTPError &) {
            if (!self || epoch != self->m_listEpoch)
                return;
            finish();
            if (failed)
                failed();
        });
}

void HTTPTableViewController::sendLoadMore(const Request &request, Answered answered, Failed failed)
{
    const quint64 epoch = m_listEpoch;
    const quint64 loadMore = ++m_loadMore;
    QPointer<HTTPTableViewController> self(this);
    const auto newest = [self, loadMore] { return loadMore == self->m_loadMore; };
    request(
        [self, epoch, newest, answered](HTTPTask *, const QJsonValue &responseObject) {
            if (!self)
                return;
            if (newest())
                self->tableView()->stopInfiniteScrollingAnimation();
            // Rows counted from a list that a newer refresh replaces would land in the wrong place.
            if (epoch != self->m_listEpoch)
                return;
            if (answered)
                answered(responseObject);
        },
        [self, newest, failed](HTTPTask *, const HTTPError &) {
            if (!self || !newest())
                return;
            self->tableView()->stopInfiniteScrollingAnimation();
            if (failed)
                failed();
        });
}

void HTTPTableViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    const QJsonValue rows = m_dataKeyInResponseObject.isNull()
                                ? responseObject
                                : responseObject.toObject().value(m_dataKeyInResponseObject);
    if (!rows.isArray()) {
        Feedback::showMessageHUD(this, kDataError, kDataErrorSeconds);
        return;
    }
    const QJsonArray array = rows.toArray();
    TableView *table = tableView();
    if (isUp) {
        m_list = array.toVariantList();
        table->reloadData();
    } else {
        appendRows(table, m_list, array.toVariantList());
    }
    table->setShowsInfiniteScrolling(array.size() >= m_pageNum);
    m_needFetchData = false;
}

void HTTPTableViewController::bindRows(const QVariantList &rows, qsizetype pageCount, bool isUp)
{
    if (isUp)
        m_list.clear();
    m_list.append(rows);
    TableView *table = tableView();
    table->reloadData();
    table->setShowsInfiniteScrolling(pageCount >= m_pageNum);
    m_needFetchData = false;
}

QVariantList HTTPTableViewController::dictionaries(const QJsonArray &rows)
{
    QVariantList items;
    for (const QJsonValue &row : rows) {
        if (row.isObject())
            items << row.toObject().toVariantMap();
    }
    return items;
}

void HTTPTableViewController::appendRows(TableView *table, QVariantList &list, const QVariantList &rows)
{
    if (list.isEmpty()) {
        list.append(rows);
        table->reloadData();
        return;
    }
    table->beginUpdates();
    const int first = int(list.size());
    QList<IndexPath> indexPaths;
    for (int i = 0; i < rows.size(); ++i)
        indexPaths.append(IndexPath{0, first + i});
    list.append(rows);
    table->insertRowsAtIndexPaths(indexPaths, TableView::RowAnimation::None);
    table->endUpdates();
}

int HTTPTableViewController::numberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? int(m_list.size()) : 0;
}
