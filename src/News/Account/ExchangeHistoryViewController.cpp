/*
 * Lists the signed-in reader's exchange orders page by page on top of PointsHistoryViewController,
 * which owns the list and the paging. This class supplies the order endpoint, the page request and
 * the order rows. It is registered with the storyboard so other screens can open it by name.
 */
#include "ExchangeHistoryViewController.h"

#include "Account/ExchangeHistoryCell.h"
#include "Common/PointsClient.h"

#include "Foundation/Settings.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"

namespace {
// Registration runs during static initialisation, before any screen asks for it.
[[maybe_unused]] const bool registeredExchangeHistoryViewController = [] {
    Storyboard::registerScreen("Main", "ExchangeHistoryViewController",
                               [] { return new ExchangeHistoryViewController; });
    return true;
}();
} // namespace

ExchangeHistoryViewController::ExchangeHistoryViewController()
{
    setTitle(QStringLiteral("购买结果"));
}

void ExchangeHistoryViewController::viewDidLoad()
{
    // The order URL and the separator colour are set before the base class's viewDidLoad runs.
    setURLString(Settings::host(Settings::Host::Points) + QStringLiteral("/data.ashx?class=order"));
    tableView()->setSeparatorColor(QColor(214, 214, 214));
    PointsHistoryViewController::viewDidLoad();
}

HTTPTask *ExchangeHistoryViewController::requestPage(qint64 pageIndex, const QString &uid,
                                                     APIClient::Success success, APIClient::Failure failure)
{
    // The reader's records: a page that comes after the reader signed out is neither shown nor kept.
    return PointsClient::orderHistory(pageIndex, uid, std::move(success), std::move(failure),
                                      AnswerScope(this).sameUser());
}

TableViewCell *ExchangeHistoryViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                    const IndexPath &indexPath)
{
    auto *cell = qobject_cast<ExchangeHistoryCell *>(
        tableView->dequeueReusableCell(QStringLiteral("ExchangeHistoryCell")));
    if (!cell)
        cell = new ExchangeHistoryCell;
    // QList::value gives an empty map for a row outside the list, so the cell then shows an empty
    // record.
    cell->bindData(list().value(indexPath.row).toMap());
    return cell;
}

qreal ExchangeHistoryViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return ExchangeHistoryCell::kRowHeight;
}
