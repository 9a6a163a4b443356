/*
 * Shows a list of author columns. Loading this file registers a factory for the screen under
 * "Common"/"ColumnListTableViewController". bindData stores the key, the list address and the
 * navigation controller, and adds the "appver" parameter that each request sends. Pull-to-refresh
 * and infinite scroll both run through the HTTPTableViewController base, which hands each accepted
 * answer to bindResponseObject, where the rows replace or extend list(). Tapping a row turns its
 * "autherid" into a column address and pushes the column page onto the stored navigation
 * controller.
 */
#include "ColumnListTableViewController.h"

#include "Articles/AvatarColumnCell.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/Json.h"
#include "Network/WebAddress.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {
const QString kColumnListPageName = QStringLiteral("专栏列表页");
const QString kColumnListAppVersion = QStringLiteral("2.0");
const QString kColumnListDataError = QStringLiteral("数据错误");
constexpr double kColumnListDataErrorSeconds = 1.0;
constexpr qreal kColumnRowHeight = 150;

// The lambda runs once during static initialisation, so the Storyboard can create the screen
// before any code names this class.
[[maybe_unused]] const bool registeredColumnListTableViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Common"), QStringLiteral("ColumnListTableViewController"),
                               [] { return new ColumnListTableViewController; });
    return true;
}();
} // namespace

ColumnListTableViewController::ColumnListTableViewController(QObject *parent)
    : HTTPTableViewController(TableView::Style::Plain, parent)
{}

void ColumnListTableViewController::bindData(const QVariantMap &data)
{
    m_key = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("key"))));
    const QString url = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("url"))));
    // A url that is not a web address is stored as an empty string, and then pullToRefresh,
    // infiniteScroll, viewDidLoad and openColumnWithData all return without doing anything.
    setURLString(WebAddress::isWebAddress(url) ? url : QString());
    // qobject_cast gives null for a missing entry or an object of another type, and then the
    // earlier pointer is kept; the QPointer clears itself if the controller is destroyed.
    if (auto *navigation = qobject_cast<NavigationController *>(
            data.value(QStringLiteral("navigationController")).value<QObject *>()))
        m_newsNavigationController = navigation;
    parameters().insert(QStringLiteral("appver"), kColumnListAppVersion);
}

void ColumnListTableViewController::viewDidLoad()
{
    HTTPTableViewController::viewDidLoad();
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    // The first page loads as the page's view loads, as on the other channels.
    if (!URLString().isEmpty())
        PullToRefresh::triggerPullToRefresh(tableView());
}

void ColumnListTableViewController::viewWillAppear(bool animated)
{
    HTTPTableViewController::viewWillAppear(animated);
    Services::analytics()->beginLogPageView(kColumnListPageName);
}

void ColumnListTableViewController::viewWillDisappear(bool animated)
{
    HTTPTableViewController::viewWillDisappear(animated);
    Services::analytics()->endLogPageView(kColumnListPageName);
}

void ColumnListTableViewController::pullToRefresh()
{
    if (URLString().isEmpty())
        return;
    HTTPTableViewController::pullToRefresh();
}

void ColumnListTableViewController::infiniteScroll()
{
    if (URLString().isEmpty())
        return;
    HTTPTableViewController::infiniteScroll();
}

bool ColumnListTableViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    return holdsDataList(responseObject);
}

void ColumnListTableViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    // When "data" is missing or is not an object, the answer is ignored and the current rows and
    // infinite-scroll state stay as they are.
    const QJsonValue data = responseObject.toObject().value(QStringLiteral("data"));
    if (!data.isObject())
        return;
    const QJsonValue rows = data.toObject().value(QStringLiteral("list"));
    TableView *table = tableView();
    // An object with no "list" array counts as bad data: a message shows for one second and
    // further paging stops.
    if (!rows.isArray()) {
        Feedback::showMessageHUD(this, kColumnListDataError, kColumnListDataErrorSeconds);
        table->setShowsInfiniteScrolling(false);
        return;
    }
    const QVariantList entries = dictionaries(rows.toArray());
    // A pull-down page replaces every row, and a scroll page is appended after the rows already
    // shown.
    if (isUp) {
        list() = entries;
        table->reloadData();
    } else {
        appendRows(table, list(), entries);
    }
    // A full page means more may follow. If pageNum() were 20, a page of 20 rows keeps infinite
    // scrolling on, and a page of 12 rows marks the end.
    table->setShowsInfiniteScrolling(rows.toArray().size() >= pageNum());
    setNeedFetchData(false);
}

QString ColumnListTableViewController::columnURLString(const QVariantMap &entry) const
{
    // For example, list address L and author id "a b" give L + "&id=a%20b".
    const QString id = NewsRouter::itemId(entry.value(QStringLiteral("autherid")));
    // The column address carries no "appver": the list's parameters are not part of it.
    return URLString() + QStringLiteral("&id=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void ColumnListTableViewController::openColumnWithData(const QVariantMap &entry)
{
    // The pushed page needs both the navigation controller and a base address, so without either
    // the tap does nothing.
    if (!m_newsNavigationController || URLString().isEmpty())
        return;
    // A row without an author id could not build a column address, so it shows the data-error
    // message for one second instead.
    if (NewsRouter::itemId(entry.value(QStringLiteral("autherid"))).isEmpty()) {
        Feedback::showMessageHUD(this, kColumnListDataError, kColumnListDataErrorSeconds);
        return;
    }
    const QString storyboard = QStringLiteral("Common");
    const QString identifier = QStringLiteral("ColumnDetailTableViewController");
    // If the detail screen was never registered, the tap is silently ignored instead of creating a
    // missing screen.
    if (!Storyboard::contains(storyboard, identifier))
        return;
    ViewController *column = Storyboard::instantiate(storyboard, identifier);
    // The column page gets the same navigation controller, so the articles it opens are pushed
    // onto this stack.
    column->bindData({{QStringLiteral("url"), columnURLString(entry)},
                      {QStringLiteral("navigationController"),
                       QVariant::fromValue<QObject *>(m_newsNavigationController.data())}});
    m_newsNavigationController->pushViewController(column, true);
}

TableViewCell *ColumnListTableViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                    const IndexPath &indexPath)
{
    auto *cell =
        qobject_cast<AvatarColumnCell *>(tableView->dequeueReusableCell(QStringLiteral("AvatarColumnCell")));
    if (!cell)
        cell = new AvatarColumnCell;
    // value() returns an empty map for a row outside list(), so the cell is bound with blank data
    // and nothing fails.
    cell->bindData(list().value(indexPath.row).toMap());
    return cell;
}

qreal ColumnListTableViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kColumnRowHeight;
}

void ColumnListTableViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The selection may point past list() after a reload has shrunk it, so such a row is ignored.
    if (indexPath.row < 0 || indexPath.row >= list().size())
        return;
    openColumnWithData(list().at(indexPath.row).toMap());
}
