/*
 * Fills the points-history base screen with the reader's task records. It sets the task data
 * address, supplies each page request through PointsClient::taskHistory, and draws rows with
 * TaskHistoryCell at a fixed height.
 */
#include "TaskHistoryViewController.h"

#include "Account/TaskHistoryCell.h"
#include "Common/PointsClient.h"

#include "Foundation/Settings.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"

namespace {
// Registered at static initialisation under "Main", so the storyboard can make this screen by its
// name.
[[maybe_unused]] const bool registeredTaskHistoryViewController = [] {
    Storyboard::registerScreen("Main", "TaskHistoryViewController",
                               [] { return new TaskHistoryViewController; });
    return true;
}();
} // namespace

TaskHistoryViewController::TaskHistoryViewController()
{
    setTitle(QStringLiteral("任务记录"));
}

void TaskHistoryViewController::viewDidLoad()
{
    // The address is set before the base viewDidLoad runs, so it is already in place during that
    // call.
    setURLString(Settings::host(Settings::Host::Points) + QStringLiteral("/data.ashx?class=task"));
    PointsHistoryViewController::viewDidLoad();
}

HTTPTask *TaskHistoryViewController::requestPage(qint64 pageIndex, const QString &uid,
                                                 APIClient::Success success, APIClient::Failure failure)
{
    // The reader's records: a page that comes after the reader signed out is neither shown nor kept.
    return PointsClient::taskHistory(pageIndex, uid, std::move(success), std::move(failure),
                                     AnswerScope(this).sameUser());
}

TableViewCell *TaskHistoryViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                const IndexPath &indexPath)
{
    // Reuses a queued row when one is there, otherwise makes a new one.
    auto *cell =
        qobject_cast<TaskHistoryCell *>(tableView->dequeueReusableCell(QStringLiteral("TaskHistoryCell")));
    if (!cell)
        cell = new TaskHistoryCell;
    // QList::value gives an empty variant for a row past the end, so such a row is bound with an
    // empty map.
    cell->bindData(list().value(indexPath.row).toMap());
    return cell;
}

qreal TaskHistoryViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return TaskHistoryCell::kRowHeight;
}
