/*
 * Shows one channel's news list. bindData takes the channel's key, position, list URL and
 * navigation controller; viewDidLoad schedules the first load, sent by whichever of that call and
 * the next appearance runs first. Each refresh or next page rebuilds the request URL from the
 * channel's URL, the ids ScanManager holds for the key and the current time. bindResponseObject
 * fills the banner header from data.indexpic and appends data.list rows, flashing the count of
 * recommended items when rows land on an empty list. Rows render as picture or plain cells by
 * showtype, and a tap records the item as read before NewsRouter opens it.
 */
#include "NewsListViewController.h"

#include "Articles/GameHeadlineCell.h"
#include "Articles/NewsCell.h"
#include "Articles/NewsPicCell.h"
#include "Articles/ReadNewsManager.h"
#include "Articles/ScanManager.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Network/WebAddress.h"
#include "UI/Animation.h"
#include "UI/BarButtonItem.h"
#include "UI/FirstPaint.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

#include <cstdio>

namespace {
const QString kNewsListAppVersion = QStringLiteral("2.1");
const QString kNewsListDataError = QStringLiteral("数据错误");
constexpr double kNewsListDataErrorSeconds = 1.0;
const QString kRecommended = QStringLiteral("荐");
const EdgeInsets kSeparatorInset{0, 10, 0, 10};

// A row is a picture row only when its showtype reads as the integer 1; anything else, missing
// included, is a plain row.
bool isPictureRow(const QVariantMap &item)
{
    return Json::integer(QJsonValue::fromVariant(item.value(QStringLiteral("showtype")))) == 1;
}
} // namespace

NewsListViewController::NewsListViewController(QObject *parent)
    : HTTPTableViewController(TableView::Style::Plain, parent)
{}

// The index decides whether the banner scrolls by itself; appver is inserted here and again in
// viewDidLoad, so it is in the parameters whichever of the two runs first.
void NewsListViewController::bindData(const QVariantMap &data)
{
    m_key = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("key"))));
    m_index = int(Json::integer(QJsonValue::fromVariant(data.value(QStringLiteral("index")))));
    const QString url = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("url"))));
    // Only a web address is requested; anything else leaves the page without a list URL.
    m_originUrl = WebAddress::isWebAddress(url) ? url : QString();
    setURLString(m_originUrl);
    // The navigation controller comes as a QObject in the map; any other object leaves the earlier
    // one in place.
    if (auto *navigation = qobject_cast<NavigationController *>(
            data.value(QStringLiteral("navigationController")).value<QObject *>()))
        m_newsNavigationController = navigation;
    parameters().insert(QStringLiteral("appver"), kNewsListAppVersion);
}

// Each stored id is percent-encoded and empty pieces between commas are dropped; the time is whole
// seconds rounded by %.0f. For example, ids "12,,34" at 1234.6 seconds give the channel URL
// followed by "&id=12,34&t=1235".
QString NewsListViewController::requestURLString() const
{
    QStringList ids = ScanManager::getAidsforKey(m_key).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &id : ids)
        id = QString::fromLatin1(QUrl::toPercentEncoding(id));
    char time[64];
    std::snprintf(time, sizeof time, "%.0f", double(Scheduler::now().toMSecsSinceEpoch()) / 1000.0);
    return m_originUrl + QStringLiteral("&id=") + ids.join(QLatin1Char(',')) + QStringLiteral("&t=") +
           QString::fromLatin1(time);
}

void NewsListViewController::viewDidLoad()
{
    HTTPTableViewController::viewDidLoad();
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    parameters().insert(QStringLiteral("appver"), kNewsListAppVersion);
    tableView()->setTableFooterView(new QWidget);
    // The first page loads as the page's view loads; its request goes out at once (without the pull's
    // delay), right after the appearance that follows has read the date stored for the channel's URL.
    if (!m_originUrl.isEmpty()) {
        m_firstLoadPending = true;
        // Tying the call to this object drops it when the page is destroyed first;
        // m_firstLoadPending lets only the first of this call and viewWillAppear send.
        Scheduler::async([this] { sendFirstLoad(); }, this);
    }
}

void NewsListViewController::viewWillAppear(bool animated)
{
    HTTPTableViewController::viewWillAppear(animated);
    // The header shows when the current request was last answered, as the offline store keeps it.
    if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(tableView()))
        header->setRefreshDate(
            [url = URLString()] { return QXCommon::getCachedDateForRequest(QNetworkRequest(QUrl(url))); });
    sendFirstLoad();
}

void NewsListViewController::sendFirstLoad()
{
    if (!m_firstLoadPending)
        return;
    m_firstLoadPending = false;
    refreshAtOnce();
}

void NewsListViewController::showSearchNewsVC()
{
    NewsRouter::pushScreen(m_newsNavigationController, QStringLiteral("Main"),
                           QStringLiteral("NewsSearchViewController"), false);
}

void NewsListViewController::viewDidLayoutSubviews()
{
    HTTPTableViewController::viewDidLayoutSubviews();
    tableView()->setSeparatorInset(kSeparatorInset);
}

void NewsListViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    cell->setSeparatorInset(kSeparatorInset);
    cell->setLayoutMargins(kSeparatorInset);
}

// While a refresh is already loading nothing is triggered, so no second request starts on top of
// it.
void NewsListViewController::checkAutoPullToRefresh()
{
    EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(tableView());
    if (header && header->state() == EWPullToRefreshView::Loading)
        return;
    PullToRefresh::triggerPullToRefresh(tableView());
}

void NewsListViewController::pullToRefresh()
{
    // A page without a web list URL never requests; otherwise the URL is rebuilt so each request
    // carries the current ids and a fresh time.
    if (m_originUrl.isEmpty())
        return;
    setURLString(requestURLString());
    HTTPTableViewController::pullToRefresh();
}

void NewsListViewController::infiniteScroll()
{
    if (m_originUrl.isEmpty())
        return;
    setURLString(requestURLString());
    HTTPTableViewController::infiniteScroll();
}

bool NewsListViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    return holdsDataList(responseObject);
}

void NewsListViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    TableView *table = tableView();
    if (isUp) {
        // The table always shows the list: a refused refresh leaves it empty on screen too.
        list().clear();
        table->reloadData();
    }
    const QJsonValue data = responseObject.toObject().value(QStringLiteral("data"));
    // With no data object a refresh leaves the cleared table and a next page leaves the rows as
    // they were.
    if (!data.isObject())
        return;
    const QJsonObject object = data.toObject();

    const QJsonValue indexpic = object.value(QStringLiteral("indexpic"));
    // A missing or empty indexpic keeps the current banner; a new one replaces both the header and
    // m_bannerData, holding at most kMaximumBannerPictures entries.
    if (indexpic.isArray() && !indexpic.toArray().isEmpty()) {
        const QJsonArray pictureList = indexpic.toArray();
        m_bannerData.clear();
        for (qsizetype i = 0; i < std::min<qsizetype>(pictureList.size(), kMaximumBannerPictures); ++i)
            m_bannerData << pictureList.at(i).toVariant();
        const int width = Window::screenSize().width();
        // The banner keeps a 320 by 175 ratio: on a 375-point screen it is about 205 high.
        auto *banner = new JVBannerView(QRectF(0, 0, width, width / 320.0 * 175.0));
        banner->setDelegate(this);
        table->setTableHeaderView(banner);
        m_bannerView = banner;
        QStringList pictures, titles;
        for (const QVariant &value : std::as_const(m_bannerData)) {
            const QVariantMap item = value.toMap();
            pictures << Json::string(QJsonValue::fromVariant(item.value(QStringLiteral("litpic"))));
            titles << Json::string(QJsonValue::fromVariant(item.value(QStringLiteral("title"))));
        }
        // Only the channel at index 0 gets a banner that scrolls by itself.
        banner->bindImageNameArray(pictures, m_index == 0, titles);
    }

    const QJsonValue rows = object.value(QStringLiteral("list"));
    // Without a list the error message shows for a second, and the paging state and fetch flag are
    // left unchanged.
    if (!rows.isArray()) {
        Feedback::showMessageHUD(this, kNewsListDataError, kNewsListDataErrorSeconds);
        return;
    }
    const QVariantList items = dictionaries(rows.toArray());
    // The recommendation count flashes only for rows landing on an empty list, that is, after a
    // refresh or on the first page.
    if (list().isEmpty())
        showRecommendAnimate(items);
    appendRows(table, list(), items);
    // The first list a start shows is its first content: work that waits for it starts once it has
    // painted.
    if (!list().isEmpty())
        FirstPaint::watch(table);
    // Next-page loading stays on only when this answer held at least pageNum() rows; a shorter
    // page turns it off.
    table->setShowsInfiniteScrolling(rows.toArray().size() >= pageNum());
    setNeedFetchData(false);
}

void NewsListViewController::showRecommendAnimate(const QVariantList &items)
{
    // Counts the rows whose toutiao value equals kRecommended; none means no label and no
    // animation.
    int count = 0;
    for (const QVariant &value : items) {
        const QVariant tag = value.toMap().value(QStringLiteral("toutiao"));
        if (tag.isValid() && !tag.isNull() && tag.toString() == kRecommended)
            ++count;
    }
    if (count == 0)
        return;
    // The label is made once and reused for later lists.
    if (!m_recommendLabel) {
        // At the top of the table's content, over the banner: it scrolls away with the rows.
        auto *label = new Label;
        tableView()->addSubview(label, QRectF(7, 6, Window::screenSize().width() - 14, 30));
        label->setTextColor(Qt::white);
        label->setCornerRadius(3);
        label->setBackgroundColor(QColor(197, 20, 30, int(0.7 * 255)));
        label->setFontSize(13, QFont::Bold);
        label->setAlignment(Qt::AlignCenter);
        label->show();
        m_recommendLabel = label;
    }
    Label *label = m_recommendLabel;
    label->raise();
    // Stopping any running fade and resetting the opacity restarts the sequence from invisible
    // when a second list arrives mid-animation.
    Animation::stopAll(label);
    Animation::setOpacity(label, 0);
    label->setText(QStringLiteral("为您推荐%1条新闻").arg(count));
    const QPointer<Label> guard = label;
    Animation::animate(
        400, 500, Animation::EaseInOut, {Animation::opacity(label, 1)},
        [guard](bool finished) {
            // The fade-out follows only a fade-in that finished, and only while the label still
            // exists.
            if (!guard || !finished)
                return;
            Animation::animate(
                400, 1500, Animation::EaseInOut, {Animation::opacity(guard, 0)},
                [guard](bool) {
                    // The final opacity is set again whether or not the fade-out finished, so an
                    // interrupted fade leaves the label invisible.
                    if (guard)
                        Animation::setOpacity(guard, 0);
                },
                guard);
        },
        label);
}

void NewsListViewController::presseImageAtIndex(int index)
{
    // The banner's index is checked against m_bannerData, so a stale or bad index opens nothing.
    if (index < 0 || index >= m_bannerData.size())
        return;
    openNewsWithData(m_bannerData.at(index).toMap());
}

void NewsListViewController::openNewsWithData(const QVariantMap &item)
{
    NewsRouter::openNewsWithData(this, m_newsNavigationController, item, NewsRouter::Variant::NewsList);
}

qreal NewsListViewController::rowHeight(const QVariantMap &item, int screenWidth)
{
    // The height is one of three values picked by NewsCell's width class, picture rows taking the
    // taller set.
    const NewsCell::WidthClass width = NewsCell::widthClass(screenWidth);
    return isPictureRow(item) ? NewsCell::byWidth<qreal>(width, 118, 134, 144)
                              : NewsCell::byWidth<qreal>(width, 80, 90, 95);
}

TableViewCell *NewsListViewController::newsCellForItem(TableView *tableView, const QVariantMap &data)
{
    // The read state is looked up on each display and put into a copy, so the list entries
    // themselves never change.
    QVariantMap item = data;
    item.insert(QStringLiteral("read"),
                ReadNewsManager::manager()->statusOfAid(item.value(QStringLiteral("aid"))));
    if (isPictureRow(item)) {
        auto *cell =
            qobject_cast<NewsPicCell *>(tableView->dequeueReusableCell(QStringLiteral("NewsPicCell")));
        if (!cell)
            cell = new NewsPicCell;
        cell->bindData(item);
        return cell;
    }
    auto *cell = qobject_cast<NewsCell *>(tableView->dequeueReusableCell(QStringLiteral("NewsCell")));
    if (!cell)
        cell = new NewsCell;
    cell->bindData(item);
    return cell;
}

void NewsListViewController::setCellRead(TableViewCell *cell)
{
    // A cell of any other class is left unmarked.
    if (auto *news = qobject_cast<NewsCell *>(cell))
        news->setRead(true);
    else if (auto *pictures = qobject_cast<NewsPicCell *>(cell))
        pictures->setRead(true);
    else if (auto *headline = qobject_cast<GameHeadlineCell *>(cell))
        headline->setRead(true);
}

TableViewCell *NewsListViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // A row past the end of the list yields an empty map, which renders as a plain NewsCell.
    return newsCellForItem(tableView, list().value(indexPath.row).toMap());
}

qreal NewsListViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    return rowHeight(list().value(indexPath.row).toMap(), Window::screenSize().width());
}

void NewsListViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const QVariantMap item = list().value(indexPath.row).toMap();
    const QVariant aid = item.value(QStringLiteral("aid"));
    // The read mark is set on the tap, before the item's screen opens, whether or not it loads; a row
    // without an id records nothing, so its title stays as it was.
    const QString id = NewsRouter::itemId(aid);
    if (!id.isEmpty()) {
        ScanManager::saveAid(aid, m_key);
        ReadNewsManager::manager()->addAid(aid);
        setCellRead(tableView->cellForRowAtIndexPath(indexPath));
        QXCommon::cacheNewsID(id);
    }
    openNewsWithData(item);
    // The row is deselected after the open is requested, so the highlight fades while the next
    // screen comes in.
    tableView->deselectRowAtIndexPath(indexPath, true);
}
