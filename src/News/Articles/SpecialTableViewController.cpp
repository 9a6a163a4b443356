/*
 * Drives one special page on top of HTTPTableViewController. bindData turns the item's aid into
 * the request URL, and viewDidLoad starts a pull straight away. Each accepted answer sets the
 * navigation title, rebuilds the header and appends its rows to list(). pullToRefresh and
 * infiniteScroll stop their spinners without sending a request when no URL is set. Cells and
 * heights come from NewsListViewController for each row's dictionary, and a tap records the read
 * mark before routing to the item.
 */
#include "SpecialTableViewController.h"

#include "Articles/NewsListViewController.h"
#include "Articles/ReadNewsManager.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/UILabel+StringFrame.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/Animation.h"
#include "UI/BarButtonItem.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QtMath>

namespace {
const QString kPageName = QStringLiteral("专题详情页");
const QString kDataError = QStringLiteral("数据错误");
// How long the data-error HUD stays up, in seconds.
constexpr double kDataErrorSeconds = 1.0;
// Fade-in duration of the header picture, in milliseconds.
constexpr int kPictureFadeMs = 200;

// Registers the screen during static initialisation so the storyboard can build it by name; the
// flag only makes the lambda run.
[[maybe_unused]] const bool registeredSpecialTableViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("SpecialTableViewController"),
                               [] { return new SpecialTableViewController; });
    return true;
}();
} // namespace

SpecialTableViewController::SpecialTableViewController(QObject *parent)
    : HTTPTableViewController(TableView::Style::Plain, parent)
{}

void SpecialTableViewController::bindData(const QVariantMap &data)
{
    // The raw value is kept for aid(); only its text form goes into the URL.
    m_aid = data.value(QStringLiteral("aid"));
    const QString id = NewsRouter::itemId(m_aid);
    // An empty id gives an empty URL, which pullToRefresh and infiniteScroll check. Example: id
    // "123" gives the API host followed by "/app/?aid=123&appver=2.1".
    setURLString(id.isEmpty()
                     ? QString()
                     : Settings::host(Settings::Host::Api) + QStringLiteral("/app/?aid=") +
                           QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("&appver=2.1"));
}

void SpecialTableViewController::viewDidLoad()
{
    HTTPTableViewController::viewDidLoad();
    // Pages pushed above this one show a back button with no title.
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    // A reader expects the special's title, picture and rows without pulling: the page pulls once as
    // it opens.
    PullToRefresh::triggerPullToRefresh(tableView());
}

void SpecialTableViewController::viewDidLayoutSubviews()
{
    HTTPTableViewController::viewDidLayoutSubviews();
    // With zero insets on the table and on each displayed cell, separators run the full width.
    tableView()->setSeparatorInset({});
}

void SpecialTableViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    cell->setSeparatorInset({});
    cell->setLayoutMargins({});
}

void SpecialTableViewController::viewWillAppear(bool animated)
{
    HTTPTableViewController::viewWillAppear(animated);
    // The light bar and the page-view log are paired with the dark bar and the end log in
    // viewWillDisappear.
    BarStyle::makeNavigationBarLight(this);
    Services::analytics()->beginLogPageView(kPageName);
}

void SpecialTableViewController::viewWillDisappear(bool animated)
{
    HTTPTableViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    Services::analytics()->endLogPageView(kPageName);
}

void SpecialTableViewController::pullToRefresh()
{
    // A page bound without an id has nothing to ask for.
    if (URLString().isEmpty()) {
        // The header may not exist; stopping it keeps the spinner from turning with no request
        // behind it.
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(tableView()))
            header->stopAnimating();
        return;
    }
    HTTPTableViewController::pullToRefresh();
}

void SpecialTableViewController::infiniteScroll()
{
    if (URLString().isEmpty()) {
        // Same for the footer spinner when more rows are asked for.
        tableView()->stopInfiniteScrollingAnimation();
        return;
    }
    HTTPTableViewController::infiniteScroll();
}

bool SpecialTableViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    // Answers without a data list are refused here, before bindResponseObject is called.
    return holdsDataList(responseObject);
}

void SpecialTableViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    TableView *table = tableView();
    if (isUp) {
        // On a refresh the rows are cleared and the table reloaded before parsing, so old rows
        // disappear even if the answer turns out unusable.
        list().clear();
        table->reloadData();
    }
    const QJsonValue data = responseObject.toObject().value(QStringLiteral("data"));
    // Without a "data" object nothing else changes.
    if (!data.isObject())
        return;
    const QJsonObject object = data.toObject();
    navigationItem()->setTitle(Json::string(object.value(QStringLiteral("title"))));
    // The header is rebuilt on every usable answer, including later pages.
    buildHeader(object);

    const QJsonValue rows = object.value(QStringLiteral("list"));
    if (!rows.isArray()) {
        // By this point the title and header are already replaced; only the rows are skipped.
        Feedback::showMessageHUD(this, kDataError, kDataErrorSeconds);
        return;
    }
    appendRows(table, list(), dictionaries(rows.toArray()));
    // More rows are offered only after a full page. Example: with pageNum 20, an answer of 20 rows
    // keeps infinite scrolling on, and 12 turns it off.
    table->setShowsInfiniteScrolling(rows.toArray().size() >= pageNum());
    setNeedFetchData(false);
}

void SpecialTableViewController::buildHeader(const QJsonObject &data)
{
    const int width = Window::screenSize().width();
    // Keeps a 66:320 ratio: a 375-wide screen gives 77.34, which is rounded to 77 for the frame.
    const qreal pictureHeight = width * 66.0 / 320.0;

    auto *container = new QWidget;
    container->setAutoFillBackground(true);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, QColor(246, 246, 246));
    container->setPalette(palette);

    auto *picture = new ImageView(container);
    picture->setGeometry(0, 0, width, qRound(pictureHeight));
    picture->setContentMode(ImageView::ScaleAspectFill);
    // Fully transparent until the load callback fades it in.
    Animation::setOpacity(picture, 0);
    // The header can be replaced before the image load finishes; the QPointer makes the callback
    // skip a picture that is gone.
    const QPointer<ImageView> guard = picture;
    // The picture fades in when its load ends, whether or not it arrived.
    picture->setImageWithURL(Json::string(data.value(QStringLiteral("toppaper"))), {}, ImageLoader::NoOption,
                             {}, [guard](const QImage &, const QUrl &, ImageLoader::CacheType) {
                                 if (guard)
                                     Animation::animate(kPictureFadeMs, 0, Animation::Linear,
                                                        {Animation::opacity(guard, 1)}, {}, guard);
                             });

    auto *description = new Label(container);
    description->setNumberOfLines(0);
    description->setFontSize(14);
    description->setTextColor(QColor(128, 128, 128));
    description->setText(Json::string(data.value(QStringLiteral("description"))));
    const qreal labelWidth = width - 35;
    // Measured at a width of screen minus 35 with a practically unbounded height; the height is
    // rounded up so the last line is not cut off.
    const QSizeF fitted = Text::boundingRectWithSize(description, QSizeF(labelWidth, 1e6));
    const int labelHeight = qCeil(fitted.height());
    // The label sits at x 23, 8 below the picture.
    description->setGeometry(23, qRound(pictureHeight + 8), qRound(labelWidth), labelHeight);

    auto *bar = new QWidget(container);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor(233, 233, 233));
    bar->setPalette(barPalette);
    // A grey bar 3 wide at x 10, as tall as the label and beside it.
    bar->setGeometry(10, qRound(pictureHeight + 8), 3, labelHeight);

    // Height is the label's bottom plus 8. Example: picture 77.34 and label 40 give y =
    // qRound(85.34) = 85 and a total of 133.
    container->resize(width, description->geometry().y() + labelHeight + 8);
    m_descriptionLabel = description;
    tableView()->setTableHeaderView(container);
}

void SpecialTableViewController::dismissViewController()
{
    // Without a navigation controller nothing happens.
    if (NavigationController *navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}

TableViewCell *SpecialTableViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                 const IndexPath &indexPath)
{
    // For a row outside the list, list().value returns an empty value, so the cell gets an empty
    // map.
    return NewsListViewController::newsCellForItem(tableView, list().value(indexPath.row).toMap());
}

qreal SpecialTableViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Height depends on the item and the current screen width.
    return NewsListViewController::rowHeight(list().value(indexPath.row).toMap(),
                                             Window::screenSize().width());
}

void SpecialTableViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Rows outside the list are ignored.
    if (indexPath.row < 0 || indexPath.row >= list().size())
        return;
    const QVariantMap item = list().at(indexPath.row).toMap();
    const QVariant aid = item.value(QStringLiteral("aid"));
    // A row without an id records nothing, so its title stays as it was.
    const QString id = NewsRouter::itemId(aid);
    // The read mark, the cell's read look and the id cache require a non-empty id; routing happens
    // either way.
    if (!id.isEmpty()) {
        ReadNewsManager::manager()->addAid(aid);
        NewsListViewController::setCellRead(tableView->cellForRowAtIndexPath(indexPath));
        QXCommon::cacheNewsID(id);
    }
    NewsRouter::openNewsWithData(this, navigationController(), item, NewsRouter::Variant::SpecialPage);
    // Deselected, animated, after the item has been routed.
    tableView->deselectRowAtIndexPath(indexPath, true);
}
