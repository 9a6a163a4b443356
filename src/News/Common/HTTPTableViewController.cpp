/*
 * Drives a paged list screen. viewDidLoad wires the pull-to-refresh header to pullToRefresh (after
 * kPullDelayMs) and infinite scrolling to infiniteScroll. Both build the same GET from m_URLString
 * and m_parameters, differing only in "start", and hand it to sendRefresh or sendLoadMore, which
 * wrap the callbacks in AnswerScope guards over m_listGeneration and m_loadMores. Answers then
 * reach bindResponseObject, which replaces or extends m_list and uses the page length to decide
 * whether infinite scrolling is offered. m_refreshing is set from a refresh's send until its
 * guarded callback runs, and refreshAtOnce reads it to decide whether the header should show
 * loading.
 */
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
// Shown for kDataErrorSeconds by a failed refresh and by any bind whose answer lacks a row array.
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
    // The handler holds only a weak pointer, so the table's stored action never keeps the screen
    // alive.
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
    // Stays hidden until a bind sees a full page.
    table->setShowsInfiniteScrolling(false);
}

bool HTTPTableViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    return responseObject.isObject() || responseObject.isArray();
}

bool HTTPTableViewController::holdsDataList(const QJsonValue &responseObject)
{
    // A non-object answer turns into an empty object, so the lookup yields undefined and the
    // result is false.
    const QJsonValue data = responseObject.toObject().value(QStringLiteral("data"));
    return data.isObject() && data.toObject().value(QStringLiteral("list")).isArray();
}

void HTTPTableViewController::pullToRefresh()
{
    // Dropping "start" is what makes this ask for the first page; infiniteScroll sets it again.
    m_parameters.remove(QStringLiteral("start"));
    QPointer<HTTPTableViewController> self(this);
    // Returns false once the screen is gone.
    const auto accepts = [self](const QJsonValue &answer) {
        return self && self->acceptsResponseObject(answer);
    };
    sendRefresh(
        [self, accepts](APIClient::Success success, APIClient::Failure failure) {
            // Runs synchronously inside sendRefresh, while the screen still exists; it reads the
            // parameters as changed above.
            return APIClient::sharedClient()->GET(self->m_URLString, self->m_parameters, std::move(success),
                                                  std::move(failure), APIClient::NoOption, accepts);
        },
        [self](const QJsonValue &responseObject) { self->bindResponseObject(responseObject, true); },
        [self] { Feedback::showMessageHUD(self, kDataError, kDataErrorSeconds); });
}

void HTTPTableViewController::refreshAtOnce()
{
    // Calls the request directly, not through the header's action, so the pull's delay is skipped.
    pullToRefresh();
    QPointer<HTTPTableViewController> self(this);
    Scheduler::after(
        kPullDelayMs,
        [self] {
            // A cleared m_refreshing means the answer or failure has already been handled, so the
            // header stays put.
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
    // The offset is the count of rows already listed: with 20 rows shown, "start" is 20.
    m_parameters.insert(QStringLiteral("start"), int(m_list.size()));
    QPointer<HTTPTableViewController> self(this);
    const auto accepts = [self](const QJsonValue &answer) {
        return self && self->acceptsResponseObject(answer);
    };
    sendLoadMore(
        [self, accepts](APIClient::Success success, APIClient::Failure failure) {
            return APIClient::sharedClient()->GET(self->m_URLString, self->m_parameters, std::move(success),
                                                  std::move(failure), APIClient::NoOption, accepts);
        },
        [self](const QJsonValue &responseObject) { self->bindResponseObject(responseObject, false); }, {});
}

void HTTPTableViewController::sendRefresh(const Request &request, Answered answered, Failed failed)
{
    TableView *table = tableView();
    // Hidden so that no load-more starts against a list about to be replaced.
    table->setShowsInfiniteScrolling(false);
    // A load-more still running is no longer waited for: its spinner stops with it.
    table->stopInfiniteScrollingAnimation();
    // Only the newest refresh's answer or failure is handled.
    const AnswerScope newest = AnswerScope(this).newest(m_listGeneration);
    // Set after the request's guard is taken and cleared only by finish, which refreshAtOnce
    // relies on.
    m_refreshing = true;
    QPointer<HTTPTableViewController> self(this);
    // Shared by both outcomes so the flag, overlay and header end the same way on success and
    // failure.
    const auto finish = [self] {
        self->m_refreshing = false;
        ScreenCover::hideLoadingIndicator(self);
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->tableView()))
            header->stopAnimating();
    };
    request(newest.bind([self, finish, answered](HTTPTask *, const QJsonValue &responseObject) {
        // Further pages asked for before this answer belong to the list it replaces.
        self->m_listGeneration.advance();
        finish();
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->tableView()))
            header->resetRefreshDate();
        // answered and failed may be empty; each is checked before it runs.
        if (answered)
            answered(responseObject);
    }),
            newest.bind([finish, failed](HTTPTask *, const HTTPError &) {
                finish();
                if (failed)
                    failed();
            }));
}

void HTTPTableViewController::sendLoadMore(const Request &request, Answered answered, Failed failed)
{
    // The spinner belongs to the newest load-more; rows only to the list still shown.
    const AnswerScope list = AnswerScope(this).current(m_listGeneration);
    const AnswerScope newest = AnswerScope(this).newest(m_loadMores);
    QPointer<HTTPTableViewController> self(this);
    request(
        AnswerScope(this).bind([self, list, newest, answered](HTTPTask *, const QJsonValue &responseObject) {
            if (newest.holds())
                self->tableView()->stopInfiniteScrollingAnimation();
            // Rows counted from a list that a newer refresh replaces would land in the wrong place.
            if (list.holds() && answered)
                answered(responseObject);
        }),
        newest.bind([self, failed](HTTPTask *, const HTTPError &) {
            // Only the newest load-more's failure reaches here, so a stale failure never stops a
            // newer spinner.
            self->tableView()->stopInfiniteScrollingAnimation();
            if (failed)
                failed();
        }));
}

void HTTPTableViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    // With a null key the answer itself must be the array; with a key such as "rows" the object's
    // "rows" value is used.
    const QJsonValue rows = m_dataKeyInResponseObject.isNull()
                                ? responseObject
                                : responseObject.toObject().value(m_dataKeyInResponseObject);
    if (!rows.isArray()) {
        // The list and needFetchData stay as they were.
        Feedback::showMessageHUD(this, kDataError, kDataErrorSeconds);
        return;
    }
    const QJsonArray array = rows.toArray();
    TableView *table = tableView();
    if (isUp) {
        // A refresh replaces all rows and reloads instead of diffing.
        m_list = array.toVariantList();
        table->reloadData();
    } else {
        appendRows(table, m_list, array.toVariantList());
    }
    // With the default pageNum of 10, a page of 10 rows offers more and a page of 7 hides it.
    table->setShowsInfiniteScrolling(array.size() >= m_pageNum);
    m_needFetchData = false;
}

void HTTPTableViewController::bindRows(const QVariantList &rows, qsizetype pageCount, bool isUp)
{
    // Unlike bindResponseObject, appending here reloads the whole table.
    if (isUp)
        m_list.clear();
    m_list.append(rows);
    TableView *table = tableView();
    table->reloadData();
    // pageCount is passed in because rows may have been filtered (for example by dictionaries())
    // and be shorter than the page sent.
    table->setShowsInfiniteScrolling(pageCount >= m_pageNum);
    m_needFetchData = false;
}

QVariantList HTTPTableViewController::dictionaries(const QJsonArray &rows)
{
    QVariantList items;
    for (const QJsonValue &row : rows) {
        // Non-object entries are skipped: [{…}, 3, {…}] gives two maps.
        if (row.isObject())
            items << row.toObject().toVariantMap();
    }
    return items;
}

void HTTPTableViewController::appendRows(TableView *table, QVariantList &list, const QVariantList &rows)
{
    // With nothing shown yet there are no rows to insert after, so a plain reload is used.
    if (list.isEmpty()) {
        list.append(rows);
        table->reloadData();
        return;
    }
    table->beginUpdates();
    // Taken before appending: with 20 rows listed and 10 new ones, the paths cover rows 20 to 29
    // of section 0.
    const int first = int(list.size());
    QList<IndexPath> indexPaths;
    for (int i = 0; i < rows.size(); ++i)
        indexPaths.append(IndexPath{0, first + i});
    // The list grows before the insert so that the row count the table asks for already includes
    // the new rows.
    list.append(rows);
    table->insertRowsAtIndexPaths(indexPaths, TableView::RowAnimation::None);
    table->endUpdates();
}

int HTTPTableViewController::numberOfRowsInSection(TableView *, int section)
{
    // Other sections, if a subclass adds them, start empty.
    return section == 0 ? int(m_list.size()) : 0;
}
