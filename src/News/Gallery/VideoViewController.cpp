#include "VideoViewController.h"

#include "Gallery/SeriesVideoCell.h"

#include "Articles/CommentClient.h"
#include "Articles/ItemPage.h"
#include "Articles/NewsCell.h"
#include "Articles/NewsDetailViewController.h"
#include "Common/APIClient.h"
#include "Common/EWPullToRefreshView.h"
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
const QColor kBarBackground(240, 240, 240);
const QColor kSeparator(230, 230, 230);

[[maybe_unused]] const bool registered = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("VideoViewController"),
                               [] { return new VideoViewController; });
    return true;
}();

QVariantList objectsOf(const QJsonArray &array)
{
    QVariantList list;
    for (const QJsonValue &value : array)
        if (value.isObject())
            list.append(value.toObject().toVariantMap());
    return list;
}

} // namespace

VideoViewController::VideoViewController(QObject *parent) : ViewController(parent) {}

VideoViewController::~VideoViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_seg)
        m_seg->setSegmentedControlDelegate(nullptr);
    if (m_newsWebView)
        m_newsWebView->setDelegate(nullptr);
}

void VideoViewController::bindData(const QVariantMap &data)
{
    m_aid = NewsRouter::itemId(data.value(QStringLiteral("aid")));
}

qreal VideoViewController::headerHeight(qreal screenWidth)
{
    return screenWidth * 9 / 16 + kTitleHeight;
}

qreal VideoViewController::rowHeight(int screenWidth)
{
    return NewsCell::byWidth<qreal>(NewsCell::widthClass(screenWidth), 80, 90, 95);
}

qreal VideoViewController::screenWidth() const
{
    return Window::screenSize().width();
}

// --- View ------------------------------------------------------------------------------------------

void VideoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    // The push presenter's close button stays; otherwise a back button pops the page.
    if (!navigationItem()->leftBarButtonItem()) {
        auto *back = new Button(Button::Custom);
        back->resize(30, 30);
        back->setImage(QIcon(QStringLiteral(":/comments/item_back.svg")));
        back->setObjectName(QStringLiteral("item_back"));
        const QPointer<VideoViewController> self = this;
        back->setHandler([self] {
            if (self)
                self->pop();
        });
        navigationItem()->setLeftBarButtonItem(new BarButtonItem(back, this));
    }
    setupVideoNewsView();
    setupBottomBar();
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
    palette.setColor(QPalette::Window, kBarBackground);
    m_header->setPalette(palette);
    m_header->resize(QSizeF(w, headerHeight(w)).toSize());
    m_newsWebView = new WebView(m_header);
    m_newsWebView->setDelegate(this);
    m_videoTitleLabel = new Label(m_header);
    m_videoTitleLabel->setFontSize(15);
    m_tableView->setTableHeaderView(m_header);
    m_tableView->show();

    const QPointer<VideoViewController> self = this;
    PullToRefresh::addPullToRefreshWithActionHandler(m_tableView, [self] {
        if (self)
            self->requseDataWithAid(self->m_aid);
    });
}

void VideoViewController::setupBottomBar()
{
    m_bottomBar = new QWidget(view());
    m_bottomBar->setAutoFillBackground(true);
    QPalette palette = m_bottomBar->palette();
    palette.setColor(QPalette::Window, kBarBackground);
    m_bottomBar->setPalette(palette);

    const QPointer<VideoViewController> self = this;
    m_commentButton = new Button(Button::Custom, m_bottomBar);
    m_commentButton->setGeometry(QRectF(18, 8.5, 174, 27).toRect());
    m_commentButton->setBackgroundImage(QIcon(QStringLiteral(":/comments/button_comment.svg")));
    m_commentButton->setTitleColor(kBrand);
    m_commentButton->setHandler([self] {
        if (self)
            self->onInputCommentButtonPressed();
    });

    m_shareButton = new Button(Button::Custom, m_bottomBar);
    m_shareButton->setBackgroundImage(QIcon(QStringLiteral(":/article/button_share.svg")));
    m_shareButton->setTitleColor(kBrand);
    m_shareButton->setHandler([self] {
        if (self)
            self->onShareButtonPressed();
    });
    m_bottomBar->show();
}

void VideoViewController::viewDidLayoutSubviews()
{
    const QSize size = view()->size();
    const int listHeight = std::max(0, size.height() - kBottomBarHeight);
    const qreal w = size.width();
    if (m_header) {
        const qreal player = w * 9 / 16;
        m_newsWebView->setGeometry(QRectF(0, 0, w, player).toRect());
        m_videoTitleLabel->setGeometry(QRectF(12, player, std::max<qreal>(0, w - 24), kTitleHeight).toRect());
        if (m_header->size() != QSizeF(w, headerHeight(w)).toSize()) {
            m_header->resize(QSizeF(w, headerHeight(w)).toSize());
            m_tableView->setTableHeaderView(m_header);
        }
    }
    if (m_tableView)
        m_tableView->setGeometry(0, 0, size.width(), listHeight);
    if (m_bottomBar) {
        m_bottomBar->setGeometry(0, listHeight, size.width(), kBottomBarHeight);
        m_shareButton->setGeometry(size.width() - 24 - 18, 10, 24, 24);
    }
    if (m_newsCommentViewController && !isSettling())
        m_newsCommentViewController->view()->setGeometry(int(m_newsCommentViewController->view()->x()), 0,
                                                         size.width(), size.height());
}

void VideoViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarLight(this);
    requsetReplyNumber();
    m_isCollected = !QXCommon::getCollectDataForId(m_aid).isEmpty();
    if (Analytics *analytics = Services::analytics())
        analytics->beginLogPageView(kPageName);
}

void VideoViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    if (Analytics *analytics = Services::analytics())
        analytics->endLogPageView(kPageName);
    // Back from a pushed screen, the page is in its place.
    if (m_slider)
        m_slider->reset();
}

void VideoViewController::pop()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- Item answer -----------------------------------------------------------------------------------

void VideoViewController::requseDataWithAid(const QString &aid)
{
    const QPointer<VideoViewController> self = this;
    const auto stopHeader = [self] {
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->m_tableView))
            header->stopAnimating();
    };
    APIClient::sharedClient()->GET(
        QStringLiteral("/app/"), {{QStringLiteral("aid"), aid}},
        [self, aid, stopHeader](HTTPTask *, const QJsonValue &answer) {
            // An answer for an item the page no longer stands for is dropped.
            if (!self || aid != self->m_aid)
                return;
            stopHeader();
            self->bindResponseObject(answer);
        },
        [self, aid, stopHeader](HTTPTask *, const HTTPError &) {
            if (!self || aid != self->m_aid)
                return;
            stopHeader();
            Feedback::showMessageHUD(self, kLoadFailed, kHudSeconds);
        });
}

void VideoViewController::bindResponseObject(const QJsonValue &answer)
{
    QJsonObject item;
    if (!NewsDetailViewController::itemOfAnswer(answer, &item)) {
        Feedback::showMessageHUD(this, kDataError, kHudSeconds);
        return;
    }
    m_newsData = NewsDetailViewController::makeNewsData(item);
    m_hasNewsData = true;
    m_titleText = Json::string(item.value(QStringLiteral("title")));
    setupNewsCommentViewController();
    if (Json::string(item.value(QStringLiteral("type"))) != QLatin1String("video"))
        return;
    m_videoData = item.toVariantMap();
    const QJsonValue relevant = item.value(QStringLiteral("relevant"));
    if (relevant.isUndefined())
        m_videoRelevantData.clear();
    else if (!relevant.isNull())
        m_videoRelevantData = objectsOf(relevant.toArray());
    m_videoTitleLabel->setText(m_titleText);
    const QJsonValue content = item.value(QStringLiteral("content"));
    if (content.isArray()) {
        m_videoSeriesData = objectsOf(content.toArray());
        if (!m_videoSeriesData.isEmpty())
            play(m_videoSeriesData.first().toMap().value(QStringLiteral("video")));
    }
    m_tableView->reloadData();
}

void VideoViewController::play(const QVariant &address)
{
    if (address.typeId() != QMetaType::QString)
        return;
    const QUrl url(address.toString().trimmed(), QUrl::StrictMode);
    // Only a web address plays.
    if (!WebAddress::isWebAddress(url))
        return;
    m_playerUrl = url;
    m_newsWebView->load(url);
}

// --- List ------------------------------------------------------------------------------------------

bool VideoViewController::showsEpisodes() const
{
    return (!m_segMade || m_segSelectedIndex == 0) && m_videoSeriesData.size() >= 2;
}

QString VideoViewController::headerLabelText() const
{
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
    return showsEpisodes() ? int(m_videoSeriesData.size() - 1) : int(m_videoRelevantData.size());
}

qreal VideoViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return rowHeight(int(screenWidth()));
}

qreal VideoViewController::heightForHeaderInSection(TableView *, int)
{
    return m_videoSeriesData.size() >= 2 || !m_videoRelevantData.isEmpty() ? kListHeaderHeight : 0;
}

QWidget *VideoViewController::viewForHeaderInSection(TableView *, int)
{
    const qreal w = screenWidth();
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
            m_seg = new CosSegmentedControl(QRectF(0, 0, w, 36),
                                            {QStringLiteral("系列视频"), QStringLiteral("为您推荐")}, kBrand);
            m_seg->setSegmentedControlDelegate(this);
            if (m_segSelectedIndex != 0)
                m_seg->setSelectedIndex(m_segSelectedIndex);
            m_segMade = true;
        }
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
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (showsEpisodes()) {
        play(m_videoSeriesData.value(indexPath.row + 1).toMap().value(QStringLiteral("video")));
        return;
    }
    openNewsWithData(m_videoRelevantData.value(indexPath.row).toMap());
    m_isCollected = !QXCommon::getCollectDataForId(m_aid).isEmpty();
}

void VideoViewController::onSelectedIndex(int index, CosSegmentedControl *)
{
    m_segSelectedIndex = index;
    m_tableView->reloadData();
}

void VideoViewController::openNewsWithData(const QVariantMap &item)
{
    const NewsRouter::Route route = NewsRouter::route(item, NewsRouter::Variant::VideoRelated);
    if (route.kind == NewsRouter::Kind::ReloadInPlace) {
        // The page now stands for the other video: its count and its item are asked for again.
        bindData(item);
        requsetReplyNumber();
        PullToRefresh::triggerPullToRefresh(m_tableView);
        return;
    }
    NewsRouter::openNewsWithData(this, navigationController(), item, NewsRouter::Variant::VideoRelated);
}

// --- Comment count ---------------------------------------------------------------------------------

void VideoViewController::requsetReplyNumber()
{
    const QPointer<VideoViewController> self = this;
    CommentClient::fetchCount(this, m_aid, [self](const QJsonValue &count) {
        if (self)
            self->showReplyNumber(count);
    });
}

void VideoViewController::showReplyNumber(const QJsonValue &count)
{
    if (count.isUndefined() || count.isNull())
        return;
    m_replyNumber = count;
    const QPointer<VideoViewController> self = this;
    if (!m_replyNumberButton) {
        m_replyNumberButton = ItemPage::makeCountButton([self] {
            if (self)
                self->onReplyNumberButtonButtonPressed();
        });
        navigationItem()->setRightBarButtonItem(new BarButtonItem(m_replyNumberButton, this));
    }
    ItemPage::restyleCount(this, m_replyNumberButton,
                           [self] { return self ? self->m_replyNumber : QJsonValue(); });
}

// --- Embedded comments and the swipe ---------------------------------------------------------------

void VideoViewController::setupNewsCommentViewController()
{
    if (m_titleText.isEmpty())
        return;
    // A later answer replaces the embedded screen (it may stand for another video now).
    if (m_newsCommentViewController) {
        NewsCommentViewController *old = m_newsCommentViewController;
        old->willMoveToParentViewController(nullptr);
        old->removeFromParentViewController();
        old->view()->hide();
        old->deleteLater();
    }
    auto *comments = new NewsCommentViewController;
    comments->bindData({{QStringLiteral("aid"), m_aid}, {QStringLiteral("title"), m_titleText}});
    QWidget *commentView = comments->view();
    commentView->setParent(view());
    commentView->setGeometry(int(screenWidth()), 0, view()->width(), view()->height());
    addChildViewController(comments);
    commentView->show();
    commentView->raise();
    m_newsCommentViewController = comments;

    // One swipe handler for the page, whichever comment screen is embedded.
    if (m_slider)
        return;
    const QPointer<VideoViewController> self = this;
    m_slider = new CommentSlider(
        view(),
        [self]() -> QWidget * {
            return self && self->m_newsCommentViewController ? self->m_newsCommentViewController->view()
                                                             : nullptr;
        },
        [self] {
            if (self && self->isOnScreen())
                self->pushCommentScreen(false);
        },
        this);
}

void VideoViewController::handlePanGesture(PanState state, const QPointF &location)
{
    if (m_slider)
        m_slider->handle(state, location);
}

void VideoViewController::pushCommentScreen(bool animated)
{
    ItemPage::pushPrefilledComments(navigationController(), m_aid, m_titleText, m_newsCommentViewController,
                                    animated);
}

// --- Buttons ---------------------------------------------------------------------------------------

void VideoViewController::onReplyNumberButtonButtonPressed()
{
    if (m_titleText.isEmpty() || isSettling())
        return;
    pushCommentScreen(true);
}

void VideoViewController::onInputCommentButtonPressed()
{
    if (m_hasNewsData)
        ItemPage::showCommentInput(m_aid, m_titleText);
}

void VideoViewController::onShareButtonPressed()
{
    if (!m_hasNewsData)
        return;
    NewsDetailViewController::presentItemShareSheet(this, m_titleText, m_newsData);
}

void VideoViewController::onCollectButtonPressed()
{
    if (m_hasNewsData)
        m_isCollected = ItemPage::toggleFavourite(this, m_aid, m_newsData, m_isCollected);
}

// --- Links -----------------------------------------------------------------------------------------

bool VideoViewController::shouldStartLoad(WebView *, const QUrl &url, NavigationType type, bool isMainFrame)
{
    return NewsDetailViewController::handleLink(this, url, type, isMainFrame);
}
