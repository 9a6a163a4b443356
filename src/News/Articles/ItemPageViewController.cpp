/*
 * The base screen of item pages that show one news item in a web view. It fetches the item by aid,
 * keeps its fields, embeds a comment screen just right of the visible page, and drives the
 * CommentSlider swipe that reveals it. It also shows the comment count in the navigation bar, runs
 * the bottom bar's comment and share buttons, and decides what each link in the web view does. An
 * answer passes through takeItem, which fills m_newsData and m_titleText and then embeds the
 * comments; the buttons act only after that. Callbacks hold a QPointer and do nothing once the
 * screen is gone.
 */
#include "ItemPageViewController.h"

#include "Articles/CommentClient.h"
#include "Common/APIClient.h"
#include "Common/ItemShare.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/QXWebViewController.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"
#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Network/HTTPSessionManager.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/Animation.h"
#include "UI/BarButtonItem.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/StatusBar.h"
#include "UI/Window.h"

#include <QIcon>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

const QColor kBarBackground(240, 240, 240);
const QColor kBrand(40, 32, 73);
const QString kShowImage = QStringLiteral("show-img://");
const QString kAidMarker = QStringLiteral("?aid=");

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

ItemPageViewController::ItemPageViewController(const QString &pageName, LaterComments laterComments,
                                               QObject *parent)
    : ViewController(parent), m_pageName(pageName), m_laterComments(laterComments)
{}

ItemPageViewController::~ItemPageViewController()
{
    // Detaching the delegate stops a web view that is still alive from calling into this destroyed
    // controller.
    if (m_newsWebView)
        m_newsWebView->setDelegate(nullptr);
}

const QStringList &ItemPageViewController::newsDataKeys()
{
    // Only these fields of an item are copied into m_newsData, which favourites and sharing use.
    static const QStringList keys{
        QStringLiteral("aid"),     QStringLiteral("click"),     QStringLiteral("description"),
        QStringLiteral("html5"),   QStringLiteral("litpic"),    QStringLiteral("murl"),
        QStringLiteral("pubdate"), QStringLiteral("timestamp"), QStringLiteral("title"),
        QStringLiteral("type"),    QStringLiteral("url"),       QStringLiteral("writer")};
    return keys;
}

bool ItemPageViewController::itemOfAnswer(const QJsonValue &answer, QJsonObject *item)
{
    // Accepted only as a non-empty array whose first element is an object; [] or a bare object
    // yields false, and later elements are ignored. item may be null to only test.
    if (!answer.isArray() || answer.toArray().isEmpty() || !answer.toArray().at(0).isObject())
        return false;
    if (item)
        *item = answer.toArray().at(0).toObject();
    return true;
}

QVariantMap ItemPageViewController::makeNewsData(const QJsonObject &item)
{
    QVariantMap data;
    for (const QString &key : newsDataKeys()) {
        const QJsonValue value = item.value(key);
        // Missing and null fields leave no key at all, so a "litpic" of null is absent from the
        // map.
        if (!value.isUndefined() && !value.isNull())
            data.insert(key, value.toVariant());
    }
    return data;
}

qreal ItemPageViewController::screenWidth()
{
    // Before layout the view's width is 0, so the screen width is used instead.
    return view()->width() > 0 ? view()->width() : Window::screenSize().width();
}

WebView *ItemPageViewController::makeNewsWebView(QWidget *parent)
{
    m_newsWebView = new WebView(parent);
    // With this as delegate, every navigation of the web view passes through shouldStartLoad.
    m_newsWebView->setDelegate(this);
    return m_newsWebView;
}

// --- Appearance ------------------------------------------------------------------------------------

void ItemPageViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarLight(this);
    // The count and favourite state are refreshed on each appearance, so changes made on pushed
    // screens show on return; collected means a cached record exists for m_aid.
    requsetReplyNumber();
    m_isCollected = !QXCommon::getCollectDataForId(m_aid).isEmpty();
    if (Analytics *analytics = Services::analytics())
        analytics->beginLogPageView(m_pageName);
}

void ItemPageViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    if (Analytics *analytics = Services::analytics())
        analytics->endLogPageView(m_pageName);
    // Back from a pushed screen, the page is in its place.
    if (m_slider)
        m_slider->reset();
}

void ItemPageViewController::pop()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- Bottom bar ------------------------------------------------------------------------------------

void ItemPageViewController::setupBottomBar()
{
    m_bottomBar = new QWidget(view());
    m_bottomBar->setAutoFillBackground(true);
    QPalette palette = m_bottomBar->palette();
    palette.setColor(QPalette::Window, kBarBackground);
    m_bottomBar->setPalette(palette);
    // The bar's ground picture, stretched over the whole bar: it is the same in every column, so
    // stretching it keeps its top line and shading as drawn.
    m_bottomBarBackground = new ImageView(m_bottomBar);
    m_bottomBarBackground->setObjectName(QStringLiteral("toolbar_background"));
    m_bottomBarBackground->setContentMode(ImageView::ScaleToFill);
    // A 40-wide pixmap at bar height, which ScaleToFill then stretches across the bar.
    m_bottomBarBackground->setImage(
        QIcon(QStringLiteral(":/article/toolbar_background.svg")).pixmap(QSize(40, kBottomBarHeight)));

    // Handlers hold a QPointer rather than this, so a press after destruction does nothing.
    const QPointer<ItemPageViewController> self = this;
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

void ItemPageViewController::layoutBottomBar(int top)
{
    const QSize size = view()->size();
    if (m_bottomBar) {
        m_bottomBar->setGeometry(0, top, size.width(), kBottomBarHeight);
        m_bottomBarBackground->setGeometry(0, 0, size.width(), kBottomBarHeight);
        // The share button has 18 pt to the right edge: at width 375 its x is 333; it is placed
        // here because it follows the width.
        m_shareButton->setGeometry(size.width() - 24 - 18, 10, 24, 24);
    }
    // Where it lies now: inside the page, or over it while a swipe moves it.
    if (m_newsCommentViewController && !isSettling())
        m_newsCommentViewController->view()->resize(size);
}

// --- Comment count ---------------------------------------------------------------------------------

void ItemPageViewController::requsetReplyNumber()
{
    const QPointer<ItemPageViewController> self = this;
    CommentClient::fetchCount(this, m_aid, [self](const QJsonValue &count) {
        if (self)
            self->showReplyNumber(count);
    });
}

void ItemPageViewController::showReplyNumber(const QJsonValue &count)
{
    // An undefined or null count changes nothing; on the first fetch, no button is made.
    if (count.isUndefined() || count.isNull())
        return;
    m_replyNumber = count;
    const QPointer<ItemPageViewController> self = this;
    // The button is made once per screen; later counts only replace m_replyNumber, which each
    // scheduled restyle reads.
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

void ItemPageViewController::requseDataWithAid(const QString &aid)
{
    const QPointer<ItemPageViewController> self = this;
    // Both handlers compare the captured aid with m_aid, so a reply for an earlier aid neither
    // ends the current request nor binds anything.
    APIClient::sharedClient()->GET(
        QStringLiteral("/app/"), {{QStringLiteral("aid"), aid}},
        [self, aid](HTTPTask *, const QJsonValue &answer) {
            // An answer for an item the page no longer stands for is dropped.
            if (!self || aid != self->m_aid)
                return;
            self->itemRequestEnded();
            self->bindResponseObject(answer);
        },
        [self, aid](HTTPTask *, const HTTPError &) {
            if (!self || aid != self->m_aid)
                return;
            self->itemRequestEnded();
            Feedback::showMessageHUD(self, kLoadFailed, kHudSeconds);
        });
}

void ItemPageViewController::bindResponseObject(const QJsonValue &answer)
{
    // The answer's item object is not needed here; callers that need it call takeItem with a
    // pointer.
    takeItem(answer, nullptr);
}

bool ItemPageViewController::takeItem(const QJsonValue &answer, QJsonObject *item)
{
    QJsonObject first;
    if (!itemOfAnswer(answer, &first)) {
        // A malformed answer leaves m_newsData, the title and any embedded comments unchanged.
        Feedback::showMessageHUD(this, kDataError, kHudSeconds);
        return false;
    }
    m_newsData = makeNewsData(first);
    // This flag gates the comment input, favourite and share buttons.
    m_hasNewsData = true;
    m_titleText = Json::string(first.value(QStringLiteral("title")));
    // Must follow setting the title, since setup returns early on an empty title.
    setupNewsCommentViewController();
    if (item)
        *item = first;
    return true;
}

// --- Embedded comments and the swipe ---------------------------------------------------------------

void ItemPageViewController::setupNewsCommentViewController()
{
    // A second answer either keeps the first comment screen (Keep) or replaces it. The old one is
    // detached, hidden and deleted later, and a new one is bound to the current aid and title.
    if (m_titleText.isEmpty())
        return;
    if (m_newsCommentViewController) {
        if (m_laterComments == LaterComments::Keep)
            return;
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
    // Its x equals the page width, so it lies just past the right edge at full page size until the
    // swipe brings it in.
    commentView->setGeometry(int(screenWidth()), 0, view()->width(), view()->height());
    addChildViewController(comments);
    commentView->show();
    // Raised so it draws above the web view and bottom bar when slid in.
    commentView->raise();
    m_newsCommentViewController = comments;

    // One swipe handler for the page, whichever comment screen is embedded.
    if (m_slider)
        return;
    const QPointer<ItemPageViewController> self = this;
    m_slider = new CommentSlider(
        view(),
        [self]() -> QWidget * {
            return self && self->m_newsCommentViewController ? self->m_newsCommentViewController->view()
                                                             : nullptr;
        },
        [self] {
            // The slide has already shown the comments, so the push is unanimated, and it happens
            // only while this page is on screen.
            if (self && self->isOnScreen())
                self->pushCommentScreen(false);
        },
        this);
}

void ItemPageViewController::handlePanGesture(PanState state, const QPointF &location)
{
    // No slider exists before comments are embedded, so earlier pans are dropped.
    if (m_slider)
        m_slider->handle(state, location);
}

void ItemPageViewController::pushCommentScreen(bool animated)
{
    ItemPage::pushPrefilledComments(navigationController(), m_aid, m_titleText, m_newsCommentViewController,
                                    animated);
}

// --- Buttons ---------------------------------------------------------------------------------------

void ItemPageViewController::onReplyNumberButtonButtonPressed()
{
    // Ignored before the title is known and while a slide runs, so one action pushes at most one
    // screen.
    if (m_titleText.isEmpty() || isSettling())
        return;
    pushCommentScreen(true);
}

void ItemPageViewController::onInputCommentButtonPressed()
{
    if (m_hasNewsData)
        ItemPage::showCommentInput(m_aid, m_titleText);
}

void ItemPageViewController::onCollectButtonPressed()
{
    // toggleFavourite answers the new state, which is kept for the next press.
    if (m_hasNewsData)
        m_isCollected = ItemPage::toggleFavourite(this, m_aid, m_newsData, m_isCollected);
}

void ItemPageViewController::onShareButtonPressed()
{
    if (m_hasNewsData)
        presentItemShareSheet(this, m_titleText, m_newsData);
}

void ItemPageViewController::presentItemShareSheet(ViewController *screen, const QString &title,
                                                   const QVariantMap &newsData)
{
    SocialClient *social = Services::social();
    if (!screen || !social)
        return;
    // ItemShare::fill fills the platform-specific fields only once a platform is picked, from the
    // captured title and fields.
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

bool ItemPageViewController::shouldStartLoad(WebView *, const QUrl &url, NavigationType type,
                                             bool isMainFrame)
{
    return handleLink(this, url, type, isMainFrame);
}

ItemPageViewController::LinkDecision
ItemPageViewController::decideLink(const QUrl &url, WebViewDelegate::NavigationType type, bool isMainFrame)
{
    // The decision depends only on the arguments; an empty URL is declined at once.
    const QString s = url.toString(QUrl::FullyEncoded);
    if (s.isEmpty())
        return {LinkDecision::Decline, {}};
    // A tapped http(s) link in the main frame opens a separate web screen; other navigations of
    // web URLs fall through and load in place.
    if (type == WebViewDelegate::NavigationType::LinkClicked && isMainFrame && isWebScheme(url))
        return {LinkDecision::OpenWebPage, s};
    // Any scheme but show-img loads when the web view can load it and is otherwise declined.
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
    // Strict parsing plus a required host rejects empty or malformed rests.
    if (rest.isEmpty() || !picture.isValid() || picture.host().isEmpty())
        return {LinkDecision::Decline, {}};
    return {LinkDecision::PresentPictureViewer, QStringLiteral("http://") + rest};
}

bool ItemPageViewController::handleLink(ViewController *screen, const QUrl &url,
                                        WebViewDelegate::NavigationType type, bool isMainFrame)
{
    const LinkDecision decision = decideLink(url, type, isMainFrame);
    // Only Load lets the web view navigate; every screen-opening decision returns false, so the
    // page stays as it is.
    if (decision.action == LinkDecision::Load)
        return true;
    if (decision.action == LinkDecision::Decline)
        return false;
    // Screens open after the engine's notification has returned.
    const QPointer<ViewController> self = screen;
    Scheduler::async(
        [self, decision] {
            // If the screen is gone before the queued call runs, nothing opens.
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
                // A one-picture list starting at index 0.
                viewer->bindData(
                    {{QStringLiteral("images"), QVariantList{picture}}, {QStringLiteral("startIndex"), 0}});
                viewer->setHidesBottomBarWhenPushed(true);
                const QPointer<ViewController> shown = viewer;
                // Presented without animation, it then fades from half opacity to full over 100.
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
