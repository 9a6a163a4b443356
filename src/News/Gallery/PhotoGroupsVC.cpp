/*
 * Shows the photo library's albums as a table and pushes a PhotoCollectionVC for the one tapped.
 * The groups are read once in viewDidLoad and kept in m_groups, which the row count, the cells and
 * the pushes all use. After kOpenFirstDelayMs the first album is pushed without animation. A
 * static registration makes the screen available to the storyboard as "Main"/"PhotoGroupsNav",
 * wrapped in a QXNavigationController.
 */
#include "PhotoGroupsVC.h"

#include "Gallery/PhotoCollectionVC.h"
#include "Gallery/PhotoGroupCell.h"

#include "Common/QXNavigationController.h"

#include "Foundation/Scheduler.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

namespace {
// The lambda runs during this file's static initialisation; the bool exists only to trigger it.
[[maybe_unused]] const bool registeredPhotoGroupsVC = [] {
    Storyboard::registerScreen("Main", "PhotoGroupsNav",
                               [] { return new QXNavigationController(new PhotoGroupsVC); });
    return true;
}();
} // namespace

PhotoGroupsVC::PhotoGroupsVC()
{
    setTitle(QStringLiteral("相册"));
}

void PhotoGroupsVC::viewDidLoad()
{
    TableViewController::viewDidLoad();
    const qreal w = Window::screenSize().width();
    tableView()->setTableFooterView(new QWidget);
    // Separators start past the poster: the row height 44·w/320 plus the cell's 10 px gap, which
    // is 54 on a 320-wide screen.
    tableView()->setSeparatorInset(EdgeInsets{0, 44 * w / 320 + 10, 0, 0});
    tableView()->registerCell(QStringLiteral("PhotoGroupCell"), [] { return new PhotoGroupCell; });
    navigationItem()->setRightBarButtonItem(new BarButtonItem(
        QStringLiteral("取消"), BarButtonItem::Plain, [this] { dismissVC(); }, this));
    // Listing reads only the pictures' headers; thumbnails follow off the main thread.
    m_groups = Services::photoLibrary()->groups();
    tableView()->reloadData();
    // With no albums, nothing is pushed.
    Scheduler::after(
        kOpenFirstDelayMs,
        [this] {
            if (!m_groups.isEmpty())
                pushToAssetsVC(0, false);
        },
        this);
}

void PhotoGroupsVC::pushToAssetsVC(int index, bool animated)
{
    // An out-of-range index, or a controller not inside a navigation controller, does nothing.
    if (index < 0 || index >= m_groups.size() || !navigationController())
        return;
    // PhotoCollectionVC keeps its own Group value, so later changes to m_groups do not reach it.
    auto *grid = new PhotoCollectionVC(m_groups.at(index));
    navigationController()->pushViewController(grid, animated);
}

void PhotoGroupsVC::dismissVC()
{
    dismissViewControllerAnimated(true);
}

int PhotoGroupsVC::numberOfRowsInSection(TableView *, int)
{
    return int(m_groups.size());
}

qreal PhotoGroupsVC::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    // The design's 44 pt row, scaled: 51.5625 px on a 375-wide screen.
    return 44 * Window::screenSize().width() / 320.0;
}

TableViewCell *PhotoGroupsVC::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = static_cast<PhotoGroupCell *>(
        tableView->dequeueReusableCell(QStringLiteral("PhotoGroupCell"), indexPath));
    cell->bindData(m_groups.value(indexPath.row));
    return cell;
}

void PhotoGroupsVC::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    pushToAssetsVC(indexPath.row, true);
    tableView->deselectRowAtIndexPath(indexPath, true);
}
