#include "CosListViewController.h"

#include "Gallery/CosTableViewCell.h"

#include "Common/EWPullToRefreshView.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Network/WebAddress.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonObject>
#include <QUrl>

namespace {
[[maybe_unused]] const bool registeredCosListViewController = [] {
    Storyboard::registerScreen(QStringLiteral("cos"), QStringLiteral("CosListViewController"),
                               [] { return new CosListViewController; });
    return true;
}();
} // namespace

CosListViewController::CosListViewController(QObject *parent)
    : HTTPTableViewController(TableView::Style::Plain, parent)
{
    setDataKeyInResponseObject(QStringLiteral("list"));
}

void CosListViewController::bindData(const QVariantMap &data)
{
    const QString url = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("url"))));
    // Only a web address is requested; anything else leaves the list without a request.
    setURLString(WebAddress::isWebAddress(url) ? url : QString());
    parameters().insert(QStringLiteral("appver"), kAppVersion);
    m_cosNavigationController = qobject_cast<NavigationController *>(
        data.value(QStringLiteral("cosNavigationController")).value<QObject *>());
}

qreal CosListViewController::rowHeight(qreal screenWidth)
{
    return 180 * (screenWidth / 320) + CosTableViewCell::kTitleHeight;
}

void CosListViewController::viewDidLoad()
{
    HTTPTableViewController::viewDidLoad();
    tableView()->setSeparatorStyle(TableView::SeparatorStyle::None);
    // A reader expects albums without pulling: the list pulls once when its view is first laid out
    // (on screen, or beside the page on screen).
    PullToRefresh::triggerPullToRefresh(tableView());
}

void CosListViewController::pullToRefresh()
{
    if (URLString().isEmpty()) {
        // Nothing to ask: the header stops at once and the reader hears that the section is unusable.
        DebugLog::line(lcClient(), QStringLiteral("CosListViewController: the section has no list address"));
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(tableView()))
            header->stopAnimating();
        Feedback::showMessageHUD(this, QStringLiteral("数据错误"), 1.0);
        return;
    }
    m_pagedBeforeRefresh = tableView()->showsInfiniteScrolling();
    HTTPTableViewController::pullToRefresh();
}

bool CosListViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    // The shape bindResponseObject() reads: {"data": {"list": [...]}}.
    return holdsDataList(responseObject);
}

void CosListViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    // The rows are under "data" / "list"; an answer of any other shape changes nothing (the header
    // has stopped, the rows listed stay).
    if (!holdsDataList(responseObject)) {
        DebugLog::line(lcClient(), QStringLiteral("CosListViewController: a list answer of another shape"));
        if (isUp)
            tableView()->setShowsInfiniteScrolling(m_pagedBeforeRefresh);
        return;
    }
    HTTPTableViewController::bindResponseObject(responseObject.toObject().value(QStringLiteral("data")),
                                                isUp);
}

TableViewCell *CosListViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell =
        qobject_cast<CosTableViewCell *>(tableView->dequeueReusableCell(QStringLiteral("CosTableViewCell")));
    if (!cell)
        cell = new CosTableViewCell;
    cell->bindData(list().value(indexPath.row).toMap());
    return cell;
}

qreal CosListViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return rowHeight(Window::screenSize().width());
}

void CosListViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (!m_cosNavigationController)
        return;
    ViewController *album =
        Storyboard::instantiate(QStringLiteral("cos"), QStringLiteral("CosDetailViewController"));
    if (!album)
        return;
    album->setHidesBottomBarWhenPushed(true);
    album->bindData(list().value(indexPath.row).toMap());
    m_cosNavigationController->pushViewController(album, true);
}
