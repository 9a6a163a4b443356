/*
 * Shows one video item as a table page registered as the "Main" / "VideoViewController" screen.
 * viewDidLoad builds the table, whose header holds the web-view player and the title, and the
 * bottom bar. It then starts a pull-to-refresh, and the refresh action requests the item by m_aid.
 * bindResponseObject fills the item map, the episode list and the recommendation list, plays the
 * first episode and reloads the table. The data-source methods ask showsEpisodes whether the rows
 * are the further episodes or the recommendations, and the segmented strip's index decides when
 * both exist. A tapped episode plays in place; a tapped recommendation is routed, and another
 * video rebinds this page and refreshes it.
 */
#include "VideoViewController.h"

#include "Gallery/SeriesVideoCell.h"

#include "Articles/NewsCell.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/ItemScreenLook.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Network/WebAddress.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Font.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QColor kBrand(40, 32, 73);
const QColor kHeaderBackground(240, 240, 240);
const QColor kSeparator(230, 230, 230);

// The registration runs once during static initialisation; the bool only exists to hold the
// lambda's result.
[[maybe_unused]] const bool registeredVideoViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("VideoViewController"),
                               [] { return new VideoViewController; });
    return true;
}();

QVariantList objectsOf(const QJsonArray &array)
{
    QVariantList list;
    // Entries that are not objects are skipped, so a list index can differ from the index in the
    // answer's array.
    for (const QJsonValue &value : array)
        if (value.isObject())
            list.append(value.toObject().toVariantMap());
    return list;
}

} // namespace

VideoViewController::VideoViewController(QObject *parent)
    : ItemPageViewController(kPageName, LaterComments::Replace, parent)
{}

VideoViewController::~VideoViewController()
{
    // The QPointers are null when the widgets went first; otherwise the table and strip stop
    // calling back into this object while it is destroyed.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_seg)
        m_seg->setSegmentedControlDelegate(nullptr);
}

void VideoViewController::bindData(const QVariantMap &data)
{
    // m_aid is the id each refresh requests; openNewsWithData rebinds it to reload the page in
    // place.
    m_aid = NewsRouter::itemId(data.value(QStringLiteral("aid")));
}

qreal VideoViewController::headerHeight(qreal screenWidth)
{
    // At width 375: 375 × 9 / 16 = 210.9375 for the player, + 32 for the title = 242.9375.
    return screenWidth * 9 / 16 + kTitleHeight;
}

qreal VideoViewController::rowHeight(int screenWidth)
{
    return NewsCell::byWidth<qreal>(NewsCell::widthClass(screenWidth), 80, 90, 95);
}

qreal VideoViewController::screenWidth()
{
    return Window::screenSize().width();
}

// --- View ------------------------------------------------------------------------------------------

void VideoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    // The push presenter's close button stays; otherwise a back button pops the page.
    ItemScreenLook::addBackButton(this, &VideoViewController::pop);
    setupVideoNewsView();
    setupBottomBar();
    // Called directly so the table, header and bar have their geometry before the first refresh
    // shows its loading header.
    viewDidLayoutSubviews();
    // One request for the item: the pull-to-refresh header shows it loading.
    PullToRefresh::triggerPullToRefresh(m_tableView);
}

void VideoViewController::setupVideoNewsView()
{
    const qreal w = screenWidth();
    m_tableView = new TableView(TableView::Style::Plain, view());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setSeparatorInset(EdgeInsets{0, 12, 0, 12});
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
    m_tableView->setSeparatorColor(kSeparator);
    m_tableView->setTableFooterView(new QWidget);

    m_header = new QWidget;
    m_header->setAutoFillBackground(true);
    QPalette palette = m_header->palette();
    palette.setColor(QPalette::Window, kHeaderBackground);
    m_header->setPalette(palette);
    // Sized from the screen width before any layout; viewDidLayoutSubviews corrects it to the
    // view's width later.
    m_header->resize(QSizeF(w, headerHeight(w)).toSize());
    makeNewsWebView(m_header);
    m_videoTitleLabel = new Label(m_header);
    m_videoTitleLabel->setFontSize(15);
    m_tableView->setTableHeaderView(m_header);
    m_tableView->show();

    // The refresh action is kept by the table and may run after this controller is gone; the
    // QPointer check skips it then.
    const QPointer<VideoViewController> self = this;
    PullToRefresh::addPullToRefreshWithActionHandler(m_tableView, [self] {
        if (self)
            self->requseDataWithAid(self->m_aid);
    });
}

void VideoViewController::viewDidLayoutSubviews()
{
    const QSize size = view()->size();
    // A view shorter than the bottom bar gives a list height of 0 rather than a negative one.
    const int listHeight = std::max(0, size.height() - kBottomBarHeight);
    const qreal w = size.width();
    if (m_header) {
        // 16:9 player: width 320 gives 180, and the title sits directly below it.
        const qreal player = w * 9 / 16;
        newsWebView()->setGeometry(QRectF(0, 0, w, player).toRect());
        m_videoTitleLabel->setGeometry(QRectF(12, player, std::max<qreal>(0, w - 24), kTitleHeight).toRect());
        // The header is set on the table again only when its size changed, which lets the table
        // take the new height without redoing it on every layout pass.
        if (m_header->size() != QSizeF(w, headerHeight(w)).toSize()) {
            m_header->resize(QSizeF(w, headerHeight(w)).toSize());
            m_tableView->setTableHeaderView(m_header);
        }
    }
    if (m_tableView)
        m_tableView->setGeometry(0, 0, size.width(), listHeight);
    // The bar is placed from the list's height, so it sits just below the list.
    layoutBottomBar(listHeight);
}

// --- Item answer -----------------------------------------------------------------------------------

void VideoViewController::itemRequestEnded()
{
    // The header may be absent, for example when the table was never set up, so the null check
    // guards the stop.
    if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(m_tableView))
        header->stopAnimating();
}

void VideoViewController::bindResponseObject(const QJsonValue &answer)
{
    QJsonObject item;
    // An answer without an item leaves the page as it was.
    if (!takeItem(answer, &item))
        return;
    // Items of any other type are ignored, so the former video's data stays.
    if (Json::string(item.value(QStringLiteral("type"))) != QLatin1String("video"))
        return;
    m_videoData = item.toVariantMap();
    const QJsonValue relevant = item.value(QStringLiteral("relevant"));
    // Three cases: no "relevant" key clears the recommendations, null keeps the former ones, and
    // anything else replaces them (a non-array gives an empty list, since toArray returns an empty
    // array).
    if (relevant.isUndefined())
        m_videoRelevantData.clear();
    else if (!relevant.isNull())
        m_videoRelevantData = objectsOf(relevant.toArray());
    m_videoTitleLabel->setText(m_titleText);
    // The episodes and the player belong to the video now shown: without a list of episodes the
    // former video's ones go, and the player is emptied rather than left playing the former video.
    const QJsonValue content = item.value(QStringLiteral("content"));
    m_videoSeriesData = content.isArray() ? objectsOf(content.toArray()) : QVariantList();
    const QVariant firstVideo = m_videoSeriesData.isEmpty()
                                    ? QVariant()
                                    : m_videoSeriesData.first().toMap().value(QStringLiteral("video"));
    // The blank page is loaded only when something was playing, so an answer without a playable
    // first episode does not reload an already empty player.
    if (!play(firstVideo) && !m_playerUrl.isEmpty()) {
        m_playerUrl.clear();
        newsWebView()->loadHtml(QString());
    }
    m_tableView->reloadData();
}

bool VideoViewController::play(const QVariant &address)
{
    // Only a string can be an address; a map, number or empty variant returns false.
    if (address.typeId() != QMetaType::QString)
        return false;
    const QUrl url(address.toString().trimmed(), QUrl::StrictMode);
    // Only a web address plays.
    if (!WebAddress::isWebAddress(url))
        return false;
    m_playerUrl = url;
    newsWebView()->load(url);
    return true;
}

// --- List ------------------------------------------------------------------------------------------

bool VideoViewController::showsEpisodes() const
{
    // The strip's choice counts only while the strip is shown (both lists in use).
    const bool stripShown = m_videoSeriesData.size() >= 2 && !m_videoRelevantData.isEmpty();
    // For example, 3 episodes and 4 recommendations show the strip, and index 1 gives
    // recommendations; 3 episodes and none give episodes whatever the index; 1 episode never gives
    // episodes, since that one plays in the header.
    return (!stripShown || m_segSelectedIndex == 0) && m_videoSeriesData.size() >= 2;
}

QString VideoViewController::headerLabelText() const
{
    // With both lists the strip fills the header, so there is no label text.
    if (m_videoSeriesData.size() >= 2 && !m_videoRelevantData.isEmpty())
        return {};
    if (!m_videoRelevantData.isEmpty())
        return QStringLiteral("为您推荐:");
    if (m_videoSeriesData.size() >= 2)
        return QStringLiteral("系列视频:");
    return {};
}

int VideoViewController::numberOfRowsInSection(TableView *, int section)
{
    if (section != 0)
        return 0;
    // The first episode plays in the header, so 4 episodes give 3 rows, and row r shows entry r +
    // 1.
    return showsEpisodes() ? int(m_videoSeriesData.size() - 1) : int(m_videoRelevantData.size());
}

qreal VideoViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return rowHeight(int(screenWidth()));
}

qreal VideoViewController::heightForHeaderInSection(TableView *, int)
{
    // The section has a header only when there is a list to title; otherwise it takes no height.
    return m_videoSeriesData.size() >= 2 || !m_videoRelevantData.isEmpty() ? kListHeaderHeight : 0;
}

QWidget *VideoViewController::viewForHeaderInSection(TableView *, int)
{
    const qreal w = screenWidth();
    // A fresh header is made on each call; only the strip is kept and moved into it.
    auto *header = new QWidget;
    header->resize(int(w), kListHeaderHeight);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    header->setPalette(palette);
    if (m_videoSeriesData.size() >= 2 && !m_videoRelevantData.isEmpty()) {
        // The strip is made once and moves into each new header; a header the table dropped took the
        // strip with it, so a new one comes with the kept selection.
        if (!m_seg) {
            // A remade strip starts on the kept selection, so a strip lost with an old header
            // comes back showing the same tab.
            m_seg = new CosSegmentedControl(QRectF(0, 0, w, 36),
                                            {QStringLiteral("系列视频"), QStringLiteral("为您推荐")}, kBrand);
            m_seg->setSegmentedControlDelegate(this);
            if (m_segSelectedIndex != 0)
                m_seg->setSelectedIndex(m_segSelectedIndex);
            m_segMade = true;
        }
        // Reparenting takes the strip out of any earlier header it was in.
        m_seg->setParent(header);
        m_seg->show();
        return header;
    }
    auto *label = new Label(headerLabelText(), header);
    label->setGeometry(QRectF(12, 5, std::max<qreal>(0, w - 24), 30).toRect());
    label->setFontSize(17);
    return header;
}

TableViewCell *VideoViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (showsEpisodes()) {
        // Every episode shows the item's picture.
        QVariantMap entry = m_videoSeriesData.value(indexPath.row + 1).toMap();
        // The item's picture overrides any picture the episode entry has.
        entry.insert(QStringLiteral("litpic"), m_videoData.value(QStringLiteral("litpic")));
        auto *cell = qobject_cast<SeriesVideoCell *>(
            tableView->dequeueReusableCell(QStringLiteral("SeriesVideoCell")));
        if (!cell)
            cell = new SeriesVideoCell;
        cell->bindData(entry);
        return cell;
    }
    // Recommendations show their tag, as any item that is not a video does.
    QVariantMap item = m_videoRelevantData.value(indexPath.row).toMap();
    item.insert(QStringLiteral("type"), QStringLiteral("all"));
    auto *cell = qobject_cast<NewsCell *>(tableView->dequeueReusableCell(QStringLiteral("NewsCell")));
    if (!cell)
        cell = new NewsCell;
    cell->bindData(item);
    return cell;
}

void VideoViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The highlight goes at once because an episode plays in place and the row stays in the list.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (showsEpisodes()) {
        // The list does not change; a non-web address leaves the player as it is.
        play(m_videoSeriesData.value(indexPath.row + 1).toMap().value(QStringLiteral("video")));
        return;
    }
    openNewsWithData(m_videoRelevantData.value(indexPath.row).toMap());
    // Read after openNewsWithData, so after an in-place reload it reflects the new aid.
    m_isCollected = !QXCommon::getCollectDataForId(m_aid).isEmpty();
}

void VideoViewController::onSelectedIndex(int index, CosSegmentedControl *)
{
    m_segSelectedIndex = index;
    // Reloading lets the row count and cells follow showsEpisodes with the new index.
    m_tableView->reloadData();
}

void VideoViewController::openNewsWithData(const QVariantMap &item)
{
    const NewsRouter::Route route = NewsRouter::route(item, NewsRouter::Variant::VideoRelated);
    if (route.kind == NewsRouter::Kind::ReloadInPlace) {
        // The page now stands for the other video: its count and its item are asked for again.
        bindData(item);
        // Both run after bindData, so the count and the item are requested for the new aid.
        requsetReplyNumber();
        PullToRefresh::triggerPullToRefresh(m_tableView);
        return;
    }
    NewsRouter::openNewsWithData(this, navigationController(), item, NewsRouter::Variant::VideoRelated);
}
