/*
 * Implements the recommended-apps list. The screen registers itself with the "Main" storyboard. It
 * reads its entries once when the view loads, pairing the configured apps with four bundled
 * pictures and dropping the client's own entry. Rows draw a rounded icon with the name and
 * description. The bar style and the analytics page timer are switched on appear and back off on
 * disappear.
 */
#include "AppsViewController.h"

#include "Common/UIViewController+Additional.h"

#include "Foundation/Settings.h"
#include "Services/Analytics.h"
#include "Services/LinkOpener.h"
#include "Services/Services.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <iterator>

namespace {
const QString kPageName = QStringLiteral("App推荐页");
const QString kCellIdentifier = QStringLiteral("AppCell");

// Registration runs during static initialization; the bool only gives the lambda a place to run.
[[maybe_unused]] const bool registeredAppsViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("AppsViewController"),
                               [] { return new AppsViewController; });
    return true;
}();

// The app's picture at the icon size, its corners rounded and clipped.
QPixmap roundedIcon(const QString &name, qreal devicePixelRatio)
{
    const int side = AppsViewController::kIconSize;
    // The pixmap holds device pixels but is painted in points: at a ratio of 2, a 50-pt icon is
    // 100×100 px, clipped to a 10-pt corner radius.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), AppsViewController::kIconCornerRadius,
                        AppsViewController::kIconCornerRadius);
    painter.setClipPath(clip);
    QIcon(QStringLiteral(":/apps/%1.svg").arg(name)).paint(&painter, QRect(0, 0, side, side));
    return pixmap;
}
} // namespace

AppsViewController::AppsViewController(QObject *parent) : TableViewController(TableView::Style::Plain, parent)
{}

QVariantList AppsViewController::entries()
{
    // Only four pictures exist, so at most four apps are listed, whatever the settings hold.
    static const char *const icons[] = {"icon", "icon-1", "icon-2", "icon-3"};
    QVariantList entries;
    const QList<Settings::RecommendedApp> apps = Settings::recommendedApps();
    for (qsizetype i = 0; i < apps.size() && i < qsizetype(std::size(icons)); ++i) {
        entries.append(QVariantMap{{QStringLiteral("appName"), apps.at(i).name},
                                   {QStringLiteral("icon"), QString::fromLatin1(icons[i])},
                                   {QStringLiteral("url"), apps.at(i).url},
                                   {QStringLiteral("desc"), apps.at(i).desc}});
    }
    // The client's own entry, where the application id names a position of the list.
    bool isNumber = false;
    // An id of "2" with four entries removes the third one (picture "icon-2"), leaving three. A
    // non-numeric id, or "7", removes nothing.
    const int own = Settings::appId().toInt(&isNumber);
    if (isNumber && own >= 0 && own < entries.size())
        entries.removeAt(own);
    return entries;
}

void AppsViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle(QStringLiteral("应用推荐"));
    TableView *table = tableView();
    table->setRowHeight(kRowHeight);
    table->setTableFooterView(new QWidget); // no separators below the last row
    // Every row asks for cells by this identifier, and the factory gives each one the subtitle
    // style and the disclosure arrow.
    table->registerCell(kCellIdentifier, [] {
        auto *cell = new TableViewCell(TableViewCell::Style::Subtitle, kCellIdentifier);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        return cell;
    });
    // The list is read once per view load, so settings changed later show only after the view is
    // made again.
    m_data = entries();
    table->reloadData();
}

void AppsViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarLight(this);
    Services::analytics()->beginLogPageView(kPageName);
}

void AppsViewController::viewWillDisappear(bool animated)
{
    TableViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    Services::analytics()->endLogPageView(kPageName);
}

int AppsViewController::numberOfSections(TableView *)
{
    return 1;
}

int AppsViewController::numberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

TableViewCell *AppsViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCell(kCellIdentifier, indexPath);
    // A row past the list's end gets an empty map, so the cell shows no picture name and empty
    // texts.
    const QVariantMap entry = m_data.value(indexPath.row).toMap();
    cell->imageView()->setPixmap(
        roundedIcon(entry.value(QStringLiteral("icon")).toString(), tableView->devicePixelRatioF()));
    cell->textLabel()->setText(entry.value(QStringLiteral("appName")).toString());
    cell->detailTextLabel()->setText(entry.value(QStringLiteral("desc")).toString());
    return cell;
}

void AppsViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The store page opens outside the client; a link the opener refuses changes nothing here.
    LinkOpener::open(QUrl(m_data.value(indexPath.row).toMap().value(QStringLiteral("url")).toString()));
    tableView->deselectRowAtIndexPath(indexPath, true);
}
