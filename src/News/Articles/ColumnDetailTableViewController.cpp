/*
 * Shows one column: a header with its wallpaper, avatar, name, click count and like button, a sort
 * strip, and its articles in pages. bindData gives the column address, and viewDidLoad builds the
 * header, adds pull-to-refresh and loads the first page. pullToRefresh and infiniteScroll both GET
 * that address with the strip's sort, and bindTableViewResponseObject replaces or extends m_data
 * with the first list entry's "article" rows. m_requestEpoch ties each answer to the refresh that
 * asked for it, so a new refresh or sort drops older answers. An accepted like disables the
 * button.
 */
#include "ColumnDetailTableViewController.h"

#include "Articles/ColumnArticleCell.h"
#include "Common/APIClient.h"
#include "Common/AvatarImageView.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/HTTPTableViewController.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Json.h"
#include "Network/WebAddress.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// The request the column page's date is kept under: its address, without the sort.
QNetworkRequest columnRequest(const QString &url)
{
    // Built afresh both when the date is read and when it is written, so both sides use the same
    // key.
    return QNetworkRequest(QUrl(url));
}

// A column's page is a list whose first entry is the column with its "article" rows; only such an
// answer is kept for the offline copy.
bool isColumnPage(const QJsonValue &answer)
{
    // A non-list answer becomes an empty array and is not kept, and neither is a list whose first
    // entry has no "article" list.
    const QJsonArray page = answer.toArray();
    return !page.isEmpty() && page.first().isObject() &&
           page.first().toObject().value(QStringLiteral("article")).isArray();
}
} // namespace

namespace {
const QString kColumnDetailPageName = QStringLiteral("专栏详情页");
const QString kLoadFailed = QStringLiteral("加载失败, 请重试");
const QString kDataError = QStringLiteral("数据错误");
const QString kLiked = QStringLiteral("点赞成功");
const QString kLikeFailed = QStringLiteral("点赞失败，请重试");
// A load error shows for one second, and the outcome of a like for two.
constexpr double kMessageSeconds = 1.0;
constexpr double kLikeSeconds = 2.0;
// Section 0's header is this tall, and the strip it makes has the same height.
constexpr qreal kStripHeight = 40;
constexpr qreal kHeaderHeight = 180;
constexpr qreal kRowHeight = 90;
const QColor kStripTint(40, 32, 73);
const QColor kStripBackground(240, 240, 240);

// Makes the screen available by name from the "Common" storyboard, during static initialisation.
[[maybe_unused]] const bool registeredColumnDetailTableViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Common"), QStringLiteral("ColumnDetailTableViewController"),
                               [] { return new ColumnDetailTableViewController; });
    return true;
}();
} // namespace

ColumnDetailTableViewController::ColumnDetailTableViewController(QObject *parent)
    : TableViewController(TableView::Style::Plain, parent)
{}

ColumnDetailTableViewController::~ColumnDetailTableViewController()
{
    // The strip's delegate pointer to this controller is cleared before the controller goes away,
    // so a tap on a strip that still exists reaches no deleted controller.
    if (m_segmentedControl)
        m_segmentedControl->setSegmentedControlDelegate(nullptr);
}

void ColumnDetailTableViewController::bindData(const QVariantMap &data)
{
    const QString url = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("url"))));
    // A value that is not a web address leaves m_url empty, and both loaders then stop at once
    // without a request.
    m_url = WebAddress::isWebAddress(url) ? url : QString();
    // A navigation controller passed under "navigationController" is kept; any other value keeps
    // the previous one.
    if (auto *navigation = qobject_cast<NavigationController *>(
            data.value(QStringLiteral("navigationController")).value<QObject *>()))
        m_newsNavigationController = navigation;
    // Clearing the rows resets the "start" offset that infiniteScroll sends, which is the row
    // count.
    m_data.clear();
}

QString ColumnDetailTableViewController::order() const
{
    // Strip index 0 ("最新") sorts by "senddate", and any other index sorts by "click".
    return m_selectedIndex == 0 ? QStringLiteral("senddate") : QStringLiteral("click");
}

bool ColumnDetailTableViewController::canLike(const QString &likeUrl)
{
    return WebAddress::isWebAddress(likeUrl);
}

bool ColumnDetailTableViewController::isLikeAccepted(const QJsonValue &answer)
{
    // The like service's answer has no fixed form: only a "result" that says no refuses the like.
    const QJsonValue result = Json::object(answer).value(QStringLiteral("result"));
    if (result.isBool())
        return result.toBool();
    if (result.isDouble())
        return result.toDouble() != 0;
    if (result.isString()) {
        // For example " FALSE " and "0" refuse, while "ok", "no" and "" accept.
        const QString text = result.toString().trimmed().toLower();
        return text != QLatin1String("false") && text != QLatin1String("0");
    }
    // A missing or null "result" counts as accepted.
    return true;
}

bool ColumnDetailTableViewController::isLikeAccepted(const HTTPError &error)
{
    // The service answered with a success status, in a form that is not JSON.
    return error.httpStatus >= 200 && error.httpStatus < 300 &&
           (error.code == HTTPError::BadContentType || error.code == HTTPError::BadJSON);
}

void ColumnDetailTableViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    TableView *table = tableView();
    buildHeaderView();
    // The header must exist before any answer arrives, because bindColumn writes into its views.
    table->setTableHeaderView(m_columnDetailHeaderView);
    table->setTableFooterView(new QWidget);
    QPointer<ColumnDetailTableViewController> self(this);
    // The handler holds a QPointer, so a pull after the controller is gone does nothing.
    PullToRefresh::addPullToRefreshWithActionHandler(table, [self] {
        if (self)
            self->pullToRefresh();
    });
    // The header hears when the column was last answered, as the date store keeps it for its address.
    if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(table))
        header->setRefreshDate(
            [url = m_url] { return QXCommon::getCachedDateForRequest(columnRequest(url)); });
    // finishRefresh hides this cover, however the current refresh ends.
    ScreenCover::showLoadingIndicator(this);
    pullToRefresh();
}

void ColumnDetailTableViewController::buildHeaderView()
{
    const int width = Window::screenSize().width();
    auto *header = new QWidget;
    // Sized to the screen width and the 180 pt header height, both fixed when the header is built.
    header->resize(width, int(kHeaderHeight));

    auto *background = new ImageView(header);
    background->setGeometry(0, 0, width, int(kHeaderHeight));
    background->setContentMode(ImageView::ScaleAspectFill);
    // The strip tint fills the background while no wallpaper is set.
    background->setBackgroundColor(kStripTint);
    m_backgroundImageView = background;

    auto *avatar = new AvatarImageView(header);
    // Centred: on a 375 pt screen the 64 pt avatar sits at x = (375 - 64) / 2 = 155.
    avatar->setGeometry((width - 64) / 2, 20, 64, 64);
    m_avatarImageView = avatar;

    auto *name = new Label(header);
    name->setGeometry(15, 92, width - 30, 24);
    name->setAlignment(Qt::AlignCenter);
    name->setTextColor(Qt::white);
    name->setFontSize(17, QFont::Bold);
    m_nameLabel = name;

    auto *clicks = new Label(header);
    clicks->setGeometry(15, 120, width - 30, 18);
    clicks->setAlignment(Qt::AlignCenter);
    clicks->setTextColor(QColor(230, 230, 230));
    clicks->setFontSize(13);
    m_clickCountLabel = clicks;

    auto *like = new Button(Button::Custom, header);
    like->setGeometry((width - 100) / 2, 142, 100, 30);
    like->setBackgroundColor(QColor(255, 168, 0));
    like->setCornerRadius(15);
    like->setTitleColor(Qt::white);
    // Stays hidden until bindColumn finds a like address.
    like->hide();
    QPointer<ColumnDetailTableViewController> self(this);
    like->setHandler([self] {
        if (self)
            self->onLikeButtonPressed();
    });
    m_likeButton = like;

    m_columnDetailHeaderView = header;
}

void ColumnDetailTableViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarLight(this);
    Services::analytics()->beginLogPageView(kColumnDetailPageName);
}

void ColumnDetailTableViewController::viewWillDisappear(bool animated)
{
    TableViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    Services::analytics()->endLogPageView(kColumnDetailPageName);
}

void ColumnDetailTableViewController::finishRefresh()
{
    // Ends both progress signs, the first-load cover and the pull header's animation, whether the
    // refresh succeeded or failed.
    ScreenCover::hideLoadingIndicator(this);
    if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(tableView()))
        header->stopAnimating();
}

void ColumnDetailTableViewController::pullToRefresh()
{
    // Bumping the epoch first makes every answer still in flight stale, whether from a refresh or
    // a further page: its callback sees a different epoch and returns.
    const quint64 epoch = ++m_requestEpoch;
    // A further page of the sort being replaced is no longer waited for.
    tableView()->stopInfiniteScrollingAnimation();
    // Without an address only the progress signs stop; any rows already shown stay.
    if (m_url.isEmpty()) {
        finishRefresh();
        return;
    }
    QPointer<ColumnDetailTableViewController> self(this);
    APIClient::sharedClient()->GET(
        m_url, {{QStringLiteral("order"), order()}},
        [self, epoch](HTTPTask *task, const QJsonValue &responseObject) {
            if (!self || epoch != self->m_requestEpoch)
                return;
            self->finishRefresh();
            const QJsonArray answer = responseObject.toArray();
            // An answer without a column object still ends the progress signs but changes neither
            // the header nor the rows.
            if (answer.isEmpty() || !answer.first().isObject())
                return;
            const QJsonObject column = answer.first().toObject();
            self->bindColumn(column);
            self->bindTableViewResponseObject(column.value(QStringLiteral("article")), true);
            // The column's address keeps the date its rows were answered: now for a fresh answer,
            // the stored copy's own date for an offline one.
            const QDateTime answered = QXCommon::getCachedDateForRequest(task->originalRequest());
            // When the store has no date for the request, the column's date stays as it was.
            if (answered.isValid())
                QXCommon::cacheDate(answered, columnRequest(self->m_url));
        },
        [self, epoch](HTTPTask *, const HTTPError &) {
            if (!self || epoch != self->m_requestEpoch)
                return;
            self->finishRefresh();
            // A failed refresh keeps the header and rows already shown and only reports the
            // failure.
            Feedback::showMessageHUD(self, kLoadFailed, kMessageSeconds);
        },
        APIClient::NoOption, isColumnPage);
}

void ColumnDetailTableViewController::bindColumn(const QJsonObject &column)
{
    m_nameLabel->setText(Json::string(column.value(QStringLiteral("name"))));
    // The white border is set with the first answer, so the avatar has no ring before a column is
    // bound.
    m_avatarImageView->setBorder(3, Qt::white);
    m_avatarImageView->setImageWithURL(Json::string(column.value(QStringLiteral("litpic"))));
    m_clickCountLabel->setText(Json::string(column.value(QStringLiteral("click"))));
    m_likeUrl = Json::string(column.value(QStringLiteral("zang")));
    // The count is kept as a number for the "已赞" title after a like, while the "点赞" title shows
    // "zangs" as text.
    m_likeCount = int(Json::integer(column.value(QStringLiteral("zangs"))));
    // A like goes only to a web address the answer gave; without one there is nothing to tap.
    if (canLike(m_likeUrl) && m_likeButton->isEnabled()) {
        m_likeButton->setTitle(
            QStringLiteral("点赞 %1").arg(Json::string(column.value(QStringLiteral("zangs")))));
        m_likeButton->show();
    } else if (!canLike(m_likeUrl)) {
        m_likeButton->hide();
    }
    m_backgroundImageView->setImageWithURL(Json::string(column.value(QStringLiteral("wallpaper"))));
}

void ColumnDetailTableViewController::infiniteScroll()
{
    // The current epoch is used without being bumped, so a refresh started meanwhile drops this
    // page's answer.
    if (m_url.isEmpty()) {
        tableView()->stopInfiniteScrollingAnimation();
        return;
    }
    const quint64 epoch = m_requestEpoch;
    QPointer<ColumnDetailTableViewController> self(this);
    // The start offset is the number of rows held: with 10 rows it asks from "start" 10 in the
    // current sort.
    APIClient::sharedClient()->GET(
        m_url, {{QStringLiteral("start"), int(m_data.size())}, {QStringLiteral("order"), order()}},
        [self, epoch](HTTPTask *, const QJsonValue &responseObject) {
            if (!self || epoch != self->m_requestEpoch)
                return;
            self->tableView()->stopInfiniteScrollingAnimation();
            const QJsonArray answer = responseObject.toArray();
            if (answer.isEmpty() || !answer.first().isObject())
                return;
            self->bindTableViewResponseObject(answer.first().toObject().value(QStringLiteral("article")),
                                              false);
        },
        [self, epoch](HTTPTask *, const HTTPError &) {
            if (!self || epoch != self->m_requestEpoch)
                return;
            self->tableView()->stopInfiniteScrollingAnimation();
            Feedback::showMessageHUD(self, kLoadFailed, kMessageSeconds);
        },
        APIClient::NoOption, isColumnPage);
}

void ColumnDetailTableViewController::bindTableViewResponseObject(const QJsonValue &articles, bool isUp)
{
    TableView *table = tableView();
    // When the rows are not a list, a refresh keeps its rows and shows an error, while a further
    // page switches the loader off so no more pages are asked for.
    if (!articles.isArray()) {
        if (isUp)
            Feedback::showMessageHUD(this, kDataError, kMessageSeconds);
        else
            table->setShowsInfiniteScrolling(false);
        return;
    }
    const QVariantList entries = HTTPTableViewController::dictionaries(articles.toArray());
    // The raw array is counted, so 10 or more entries mean more may follow.
    const bool fullPage = articles.toArray().size() > 9;
    if (isUp) {
        m_data = entries;
        // A short first page adds no loader and leaves an existing loader's visibility as it was.
        if (fullPage) {
            // The loader is added once per controller; later full refreshes only show it again.
            if (!m_infiniteScrollingAdded) {
                QPointer<ColumnDetailTableViewController> self(this);
                table->addInfiniteScrollingWithActionHandler([self] {
                    if (self)
                        self->infiniteScroll();
                });
                m_infiniteScrollingAdded = true;
            }
            table->setShowsInfiniteScrolling(true);
        }
    } else {
        m_data.append(entries);
        // A further page of fewer than 10 rows hides the loader, which ends paging until the next
        // full refresh.
        if (m_infiniteScrollingAdded)
            table->setShowsInfiniteScrolling(fullPage);
    }
    table->reloadData();
}

void ColumnDetailTableViewController::onLikeButtonPressed()
{
    // Nothing is sent when the address is missing or not a web address, or when the button is
    // already disabled after a like.
    if (!canLike(m_likeUrl) || !m_likeButton || !m_likeButton->isEnabled())
        return;
    Feedback::showProgressHUD(this);
    QPointer<ColumnDetailTableViewController> self(this);
    // Runs for answers and errors alike. An accepted like is counted only locally, as the stored
    // count plus one: "zangs" 12 shows "已赞 13".
    const auto finish = [self](bool accepted) {
        if (!self)
            return;
        Feedback::hideHUD(self);
        if (!accepted) {
            Feedback::showMessageHUD(self, kLikeFailed, kLikeSeconds);
            return;
        }
        Feedback::showMessageHUD(self, kLiked, kLikeSeconds);
        self->m_likeButton->setTitle(QStringLiteral("已赞 %1").arg(self->m_likeCount + 1));
        self->m_likeButton->setEnabled(false);
    };
    APIClient::sharedClient()->POST(
        m_likeUrl, {}, [finish](HTTPTask *, const QJsonValue &answer) { finish(isLikeAccepted(answer)); },
        [finish](HTTPTask *, const HTTPError &error) { finish(isLikeAccepted(error)); });
}

void ColumnDetailTableViewController::onSelectedIndex(int index, JVSegmentedControl *)
{
    // The sort is switched, the table scrolls back to its top inset, and a refresh replaces the
    // rows in the new sort.
    m_selectedIndex = index;
    tableView()->setContentOffset(QPointF(0, -tableView()->contentInset().top), true);
    pullToRefresh();
}

void ColumnDetailTableViewController::openNewsWithData(const QVariantMap &entry)
{
    NewsRouter::openNewsWithData(this, navigationController(), entry, NewsRouter::Variant::ColumnArticle);
}

int ColumnDetailTableViewController::numberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? int(m_data.size()) : 0;
}

TableViewCell *ColumnDetailTableViewController::cellForRowAtIndexPath(TableView *tableView,
                                                                      const IndexPath &indexPath)
{
    auto *cell = qobject_cast<ColumnArticleCell *>(
        tableView->dequeueReusableCell(QStringLiteral("ColumnArticleCell")));
    if (!cell)
        cell = new ColumnArticleCell;
    cell->bindData(m_data.value(indexPath.row).toMap());
    return cell;
}

qreal ColumnDetailTableViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

qreal ColumnDetailTableViewController::heightForHeaderInSection(TableView *, int section)
{
    return section == 0 ? kStripHeight : 0;
}

QWidget *ColumnDetailTableViewController::viewForHeaderInSection(TableView *, int section)
{
    if (section != 0)
        return nullptr;
    // The table makes the strip anew whenever it comes back on screen; it keeps the chosen sort.
    auto *strip = new JVSegmentedControl(QRectF(0, 0, Window::screenSize().width(), kStripHeight),
                                         {QStringLiteral("最新"), QStringLiteral("热门")}, kStripTint);
    strip->setTitleColor(kStripTint);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, kStripBackground);
    strip->setPalette(palette);
    strip->setAutoFillBackground(true);
    strip->setSelectedIndex(m_selectedIndex, false);
    // Only the newest strip is the delegate: the previous one is detached, so its taps no longer
    // change the sort.
    if (m_segmentedControl)
        m_segmentedControl->setSegmentedControlDelegate(nullptr);
    strip->setSegmentedControlDelegate(this);
    m_segmentedControl = strip;
    return strip;
}

void ColumnDetailTableViewController::didSelectRowAtIndexPath(TableView *tableView,
                                                              const IndexPath &indexPath)
{
    // A row outside the list opens nothing, but it is still deselected.
    if (indexPath.row >= 0 && indexPath.row < m_data.size())
        openNewsWithData(m_data.at(indexPath.row).toMap());
    tableView->deselectRowAtIndexPath(indexPath, true);
}
