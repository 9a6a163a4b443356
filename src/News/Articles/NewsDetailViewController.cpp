#include "NewsDetailViewController.h"

#include "Articles/CommentCell.h"
#include "Articles/CommentClient.h"
#include "Articles/CommentSlider.h"
#include "Articles/ItemPage.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/PopInputView.h"
#include "Common/APIClient.h"
#include "Common/ItemScreenLook.h"
#include "Common/ItemShare.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/QXWebViewController.h"
#include "Common/UIView+Helper.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"
#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/HTTPSessionManager.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/Animation.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/StatusBar.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

namespace {

const QColor kBarBackground(240, 240, 240);
const QColor kBrand(40, 32, 73);
const QString kShowImage = QStringLiteral("show-img://");
const QString kAidMarker = QStringLiteral("?aid=");

[[maybe_unused]] const bool registered = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("NewsDetailViewController"),
                               [] { return new NewsDetailViewController; });
    return true;
}();

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

NewsDetailViewController::NewsDetailViewController(QObject *parent) : ViewController(parent) {}

NewsDetailViewController::~NewsDetailViewController() = default;

const QStringList &NewsDetailViewController::newsDataKeys()
{
    static const QStringList keys{
        QStringLiteral("aid"),     QStringLiteral("click"),     QStringLiteral("description"),
        QStringLiteral("html5"),   QStringLiteral("litpic"),    QStringLiteral("murl"),
        QStringLiteral("pubdate"), QStringLiteral("timestamp"), QStringLiteral("title"),
        QStringLiteral("type"),    QStringLiteral("url"),       QStringLiteral("writer")};
    return keys;
}

bool NewsDetailViewController::itemOfAnswer(const QJsonValue &answer, QJsonObject *item)
{
    if (!answer.isArray() || answer.toArray().isEmpty() || !answer.toArray().at(0).isObject())
        return false;
    if (item)
        *item = answer.toArray().at(0).toObject();
    return true;
}

QVariantMap NewsDetailViewController::makeNewsData(const QJsonObject &item)
{
    QVariantMap data;
    for (const QString &key : newsDataKeys()) {
        const QJsonValue value = item.value(key);
        if (!value.isUndefined() && !value.isNull())
            data.insert(key, value.toVariant());
    }
    return data;
}

NewsDetailViewController::LinkDecision
NewsDetailViewController::decideLink(const QUrl &url, WebViewDelegate::NavigationType type, bool isMainFrame)
{
    const QString s = url.toString(QUrl::FullyEncoded);
    if (s.isEmpty())
        return {LinkDecision::Decline, {}};
    if (type == WebViewDelegate::NavigationType::LinkClicked && isMainFrame && isWebScheme(url))
        return {LinkDecision::OpenWebPage, s};
    if (url.scheme().compare(QStringLiteral("show-img"), Qt::CaseInsensitive) != 0)
        return {WebView::isLoadableScheme(url) ? LinkDecision::Load : LinkDecision::Decline, {}};
    // Picture links open screens of the page; a frame inside it opens none.
    if (!isMainFrame)
        return {LinkDecision::Decline, {}};
    const int marker = s.indexOf(kAidMarker);
    if (marker >= 0) {
        QString aid = s.mid(marker + kAidMarker.size());
        static const QRegularExpression end(QStringLiteral("[&#]"));
        const int cut = aid.indexOf(end);
        if (cut >= 0)
            aid.truncate(cut);
        aid = QUrl::fromPercentEncoding(aid.toUtf8()).trimmed();
        if (aid.isEmpty())
            return {LinkDecision::Decline, {}};
        return {LinkDecision::PushPicturePager, aid};
    }
    const int start = s.indexOf(kShowImage, 0, Qt::CaseInsensitive);
    const QString rest = s.mid(start + kShowImage.size());
    const QUrl picture(QStringLiteral("http://") + rest, QUrl::StrictMode);
    if (rest.isEmpty() || !picture.isValid() || picture.host().isEmpty())
        return {LinkDecision::Decline, {}};
    return {LinkDecision::PresentPictureViewer, QStringLiteral("http://") + rest};
}

QPixmap NewsDetailViewController::closeImageWithBackgroundColor(const QColor &color, qreal devicePixelRatio)
{
    QPixmap image(QSize(40, 40) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(14, 14), QPointF(26, 26));
    painter.drawLine(QPointF(14, 26), QPointF(26, 14));
    return image;
}

void NewsDetailViewController::bindData(const QVariantMap &data)
{
    m_aid = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("aid"))));
    m_type = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("type"))));
    m_urlString = Settings::host(Settings::Host::Cache) + QStringLiteral("/app/?class=html5&aid=") +
                  QString::fromLatin1(QUrl::toPercentEncoding(m_aid)) + QStringLiteral("&ver=1.7&appid=9");
}

void NewsDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The push presenter's close button stays; otherwise a back button pops the page.
    ItemScreenLook::setUp(this, &NewsDetailViewController::pop);
    requseDataWithAid(m_aid);
    setupNormalNewsView();
    setupBottomBar();
    viewDidLayoutSubviews();
}

void NewsDetailViewController::viewDidLayoutSubviews()
{
    const QSize size = view()->size();
    const int webHeight = std::max(0, size.height() - kBottomBarHeight);
    if (m_newsWebView)
        m_newsWebView->setGeometry(0, 0, size.width(), webHeight);
    if (m_bottomBar) {
        m_bottomBar->setGeometry(0, webHeight, size.width(), kBottomBarHeight);
        m_shareButton->setGeometry(size.width() - 24 - 18, 10, 24, 24);
    }
    if (m_newsCommentViewController && !isSettling())
        m_newsCommentViewController->view()->setGeometry(int(m_newsCommentViewController->view()->x()), 0,
                                                         size.width(), size.height());
}

void NewsDetailViewController::setupNormalNewsView()
{
    m_newsWebView = new WebView(view());
    m_newsWebView->setDelegate(this);
    m_newsWebView->load(QUrl(m_urlString));
}

void NewsDetailViewController::setupBottomBar()
{
    m_bottomBar = new QWidget(view());
    m_bottomBar->setAutoFillBackground(true);
    QPalette palette = m_bottomBar->palette();
    palette.setColor(QPalette::Window, kBarBackground);
    m_bottomBar->setPalette(palette);

    const QPointer<NewsDetailViewController> self = this;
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
}

void NewsDetailViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (NavigationController *nav = navigationController())
        nav->setInteractivePopGestureDelegate(this);
    BarStyle::makeNavigationBarLight(this);
    requsetReplyNumber();
    m_isCollected = !QXCommon::getCollectDataForId(m_aid).isEmpty();
    if (Analytics *analytics = Services::analytics())
        analytics->beginLogPageView(kPageName);
}

void NewsDetailViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    if (Analytics *analytics = Services::analytics())
        analytics->endLogPageView(kPageName);
    resetPositions();
    NavigationController *nav = navigationController();
    if (nav && nav->interactivePopGestureDelegate() == this)
        nav->setInteractivePopGestureDelegate(nullptr);
}

qreal NewsDetailViewController::screenWidth()
{
    return view()->width() > 0 ? view()->width() : Window::screenSize().width();
}

void NewsDetailViewController::resetPositions()
{
    if (m_slider)
        m_slider->reset();
}

void NewsDetailViewController::dismissViewController()
{
    if (NavigationController *nav = navigationController())
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void NewsDetailViewController::pop()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

bool NewsDetailViewController::isRootViewController() const
{
    const NavigationController *nav = navigationController();
    return nav && !nav->viewControllers().isEmpty() && nav->viewControllers().first() == this;
}

bool NewsDetailViewController::gestureRecognizerShouldBegin()
{
    return !isRootViewController();
}

bool NewsDetailViewController::shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureKind)
{
    return true;
}

bool NewsDetailViewController::shouldBeRequiredToFailByGestureRecognizer(GestureKind other)
{
    return other == GestureKind::ScreenEdgePan;
}

// --- Comment count ---------------------------------------------------------------------------------

void NewsDetailViewController::requsetReplyNumber()
{
    const QPointer<NewsDetailViewController> self = this;
    CommentClient::fetchCount(this, m_aid, [self](const QJsonValue &count) {
        if (self)
            self->showReplyNumber(count);
    });
}

void NewsDetailViewController::showReplyNumber(const QJsonValue &count)
{
    if (count.isUndefined() || count.isNull())
        return;
    m_replyNumber = count;
    const QPointer<NewsDetailViewController> self = this;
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

// --- Item answer -----------------------------------------------------------------------------------

void NewsDetailViewController::requseDataWithAid(const QString &aid)
{
    const QPointer<NewsDetailViewController> self = this;
    APIClient::sharedClient()->GET(
        QStringLiteral("/app/"), {{QStringLiteral("aid"), aid}},
        [self](HTTPTask *, const QJsonValue &answer) {
            if (self)
                self->bindResponseObject(answer);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (self)
                Feedback::showMessageHUD(self, kLoadFailed, kHudSeconds);
        });
}

void NewsDetailViewController::bindResponseObject(const QJsonValue &answer)
{
    QJsonObject item;
    if (!itemOfAnswer(answer, &item)) {
        Feedback::showMessageHUD(this, kDataError, kHudSeconds);
        return;
    }
    m_newsData = makeNewsData(item);
    m_hasNewsData = true;
    m_titleText = Json::string(item.value(QStringLiteral("title")));
    setupNewsCommentViewController();
}

// --- Embedded comments and the swipe ---------------------------------------------------------------

void NewsDetailViewController::setupNewsCommentViewController()
{
    if (m_titleText.isEmpty() || m_newsCommentViewController)
        return;
    auto *comments = new NewsCommentViewController;
    comments->bindData({{QStringLiteral("aid"), m_aid}, {QStringLiteral("title"), m_titleText}});
    QWidget *commentView = comments->view();
    commentView->setParent(view());
    commentView->setGeometry(int(screenWidth()), 0, view()->width(), view()->height());
    addChildViewController(comments);
    commentView->show();
    commentView->raise();
    m_newsCommentViewController = comments;

    const QPointer<NewsDetailViewController> self = this;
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

void NewsDetailViewController::handlePanGesture(PanState state, const QPointF &location)
{
    if (m_slider)
        m_slider->handle(state, location);
}

void NewsDetailViewController::pushCommentScreen(bool animated)
{
    ItemPage::pushPrefilledComments(navigationController(), m_aid, m_titleText, m_newsCommentViewController,
                                    animated);
}

// --- Buttons ---------------------------------------------------------------------------------------

void NewsDetailViewController::onReplyNumberButtonButtonPressed()
{
    if (m_titleText.isEmpty() || isSettling())
        return;
    pushCommentScreen(true);
}

void NewsDetailViewController::onInputCommentButtonPressed()
{
    if (m_hasNewsData)
        ItemPage::showCommentInput(m_aid, m_titleText);
}

void NewsDetailViewController::onCollectButtonPressed()
{
    if (m_hasNewsData)
        m_isCollected = ItemPage::toggleFavourite(this, m_aid, m_newsData, m_isCollected);
}

void NewsDetailViewController::onShareButtonPressed()
{
    if (!m_hasNewsData)
        return;
    presentItemShareSheet(this, m_titleText, m_newsData);
}

void NewsDetailViewController::presentItemShareSheet(ViewController *screen, const QString &title,
                                                     const QVariantMap &newsData)
{
    SocialClient *social = Services::social();
    if (!screen || !social)
        return;
    StatusBar::setStyle(StatusBar::Default);
    SocialClient::ShareContent content;
    content.image = QStringLiteral("share-icon");
    social->presentShareSheet(screen->view(), content, QXWebViewController::sharePlatforms(),
                              [title, newsData](const QString &platform, SocialClient::ShareContent &share) {
                                  ItemShare::fill(platform, share, title, newsData);
                              },
                              {});
}

// --- Links -----------------------------------------------------------------------------------------

bool NewsDetailViewController::shouldStartLoad(WebView *, const QUrl &url, NavigationType type,
                                               bool isMainFrame)
{
    return handleLink(this, url, type, isMainFrame);
}

bool NewsDetailViewController::handleLink(ViewController *screen, const QUrl &url,
                                          WebViewDelegate::NavigationType type, bool isMainFrame)
{
    const LinkDecision decision = decideLink(url, type, isMainFrame);
    if (decision.action == LinkDecision::Load)
        return true;
    if (decision.action == LinkDecision::Decline)
        return false;
    // Screens open after the engine's notification has returned.
    const QPointer<ViewController> self = screen;
    Scheduler::async(
        [self, decision] {
            if (!self)
                return;
            switch (decision.action) {
            case LinkDecision::OpenWebPage:
                QXCommon::presentWebViewControllerWithURL(decision.value);
                break;
            case LinkDecision::PushPicturePager: {
                NavigationController *nav = self->navigationController();
                ViewController *pager =
                    nav ? NewsRouter::instantiate(QStringLiteral("Main"),
                                                  QStringLiteral("PicturePageViewController"))
                        : nullptr;
                if (!pager)
                    break;
                pager->bindData(
                    {{QStringLiteral("aid"), decision.value}, {QStringLiteral("isFromWebView"), true}});
                pager->setHidesBottomBarWhenPushed(true);
                nav->pushViewController(pager, true);
                break;
            }
            case LinkDecision::PresentPictureViewer: {
                NavigationController *nav = self->navigationController();
                ViewController *viewer =
                    nav ? NewsRouter::instantiate(QStringLiteral("Main"),
                                                  QStringLiteral("BBSPicturePageViewController"))
                        : nullptr;
                if (!viewer)
                    break;
                const QVariantMap picture{{QStringLiteral("pic"), decision.value}};
                viewer->bindData(
                    {{QStringLiteral("images"), QVariantList{picture}}, {QStringLiteral("startIndex"), 0}});
                viewer->setHidesBottomBarWhenPushed(true);
                const QPointer<ViewController> shown = viewer;
                nav->presentViewController(viewer, false, [shown] {
                    if (!shown)
                        return;
                    Animation::setOpacity(shown->view(), 0.5);
                    Animation::animate(100, 0, Animation::EaseInOut,
                                       {Animation::opacity(shown->view(), 1.0)});
                });
                break;
            }
            case LinkDecision::Load:
            case LinkDecision::Decline:
                break;
            }
        },
        screen);
    return false;
}
