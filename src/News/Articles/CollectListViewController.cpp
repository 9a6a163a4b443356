/*
 * Lists the device's stored favourites of one kind and opens the chosen one. bindData must run
 * before the view loads, because viewDidLoad reads the whole store once and filters it by the
 * bound collectType into m_dataArray. It then either reloads the table or shows the empty message.
 * Only the "news" kind gets rows: each is a NewsCell at the text-row height, and a tap opens the
 * record through NewsRouter's favourites variant. Page-view logging and the dark navigation bar
 * start when the view appears and end when it disappears.
 */
#include "CollectListViewController.h"

#include "Articles/NewsCell.h"
#include "Articles/NewsListViewController.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Json.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonValue>

namespace {
// Used both as the title and as the analytics page name, so beginLogPageView and endLogPageView
// name the same page.
const QString kPageName = QStringLiteral("我的收藏");
const QString kCollectTypeKey = QStringLiteral("collectType");

// Registers the screen with the "Main" storyboard during static initialisation, so the storyboard
// can make it by name.
[[maybe_unused]] const bool registeredCollectListViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("CollectListViewController"),
                               [] { return new CollectListViewController; });
    return true;
}();
} // namespace

CollectListViewController::CollectListViewController(QObject *parent)
    : TableViewController(TableView::Style::Plain, parent)
{}

void CollectListViewController::bindData(const QVariantMap &data)
{
    // Any value other than "news" or "bbs" makes recordsOfType return nothing, so the empty
    // message shows.
    m_collectType = Json::string(QJsonValue::fromVariant(data.value(kCollectTypeKey)));
}

QVariantList CollectListViewController::recordsOfType(const QVariant &data, const QString &collectType)
{
    QVariantList records;
    // Any other kind, "" included, returns an empty list without reading the data.
    if (collectType != QLatin1String("news") && collectType != QLatin1String("bbs"))
        return records;
    // A data value that is not a list gives an empty toList(), so no records.
    for (const QVariant &record : data.toList()) {
        if (record.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant type = record.toMap().value(kCollectTypeKey);
        // The record's own type must be a QString equal to the kind: a number, or a text in
        // different letter case, does not match.
        if (type.typeId() == QMetaType::QString && type.toString() == collectType)
            records << record;
    }
    return records;
}

void CollectListViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(kPageName);
    if (NavigationController *navigation = navigationController())
        navigation->navigationBar()->setTranslucent(false);
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    tableView()->setTableFooterView(new QWidget);
    m_data = QXCommon::getAllCollect();
    // The store is read only here, so the list shows the favourites as they were when the view
    // loaded.
    m_dataArray = recordsOfType(m_data, m_collectType);
    if (!m_dataArray.isEmpty())
        tableView()->reloadData();
    else
        ScreenCover::showEmptyViewWithMessage(this, QStringLiteral("暂无收藏"));
}

void CollectListViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    Services::analytics()->beginLogPageView(kPageName);
    // Paired with makeNavigationBarLight in viewWillDisappear, so each appearance and
    // disappearance sets its own bar style.
    BarStyle::makeNavigationBarDark(this);
}

void CollectListViewController::viewWillDisappear(bool animated)
{
    TableViewController::viewWillDisappear(animated);
    Services::analytics()->endLogPageView(kPageName);
    BarStyle::makeNavigationBarLight(this);
}

int CollectListViewController::numberOfRowsInSection(TableView *, int section)
{
    // "bbs" favourites are read and kept but get no rows: only section 0 of the "news" kind has
    // any.
    return section == 0 && m_collectType == QLatin1String("news") ? int(m_dataArray.size()) : 0;
}

TableViewCell *CollectListViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                const IndexPath &indexPath)
{
    // A free NewsCell from the table is reused; when none is returned, or the cast fails, a new
    // NewsCell is made.
    auto *cell = qobject_cast<NewsCell *>(tableView->dequeueReusableCell(QStringLiteral("NewsCell")));
    if (!cell)
        cell = new NewsCell;
    // Favourite records carry no read mark: titles show unread.
    cell->bindData(m_dataArray.value(indexPath.row).toMap());
    return cell;
}

qreal CollectListViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    // Every favourite is a text row, whatever its "showtype".
    return NewsListViewController::rowHeight({}, Window::screenSize().width());
}

void CollectListViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // A row outside the list opens nothing, but it is still deselected.
    if (indexPath.row >= 0 && indexPath.row < m_dataArray.size())
        NewsRouter::openNewsWithData(this, navigationController(), m_dataArray.at(indexPath.row).toMap(),
                                     NewsRouter::Variant::Favourites);
    tableView->deselectRowAtIndexPath(indexPath, true);
}
