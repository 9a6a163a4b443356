/*
 * Runs the picture-set pager screen. bindData records the set id and its source and paints the
 * screen black; viewDidLoad then requests the set and its comment count, adds the bottom bar and a
 * tap recognizer that toggles the bars. The set's answer fills m_newsData, the titles, the picture
 * list, the related list and the domain, and bindPicData shows page 0 and makes this object the
 * data source, which builds neighbouring PictureViewControllers on demand and, past the last
 * picture, a RelevantPicViewController when related sets exist. Each page reports its appearance
 * back so m_currentIndex and the bottom bar follow it, and the related page switches bars and the
 * count button through relevantPictureViewControllerWillShow.
 */
#include "PicturePageViewController.h"

#include "Gallery/PicBottomView.h"
#include "Gallery/PicView.h"
#include "Gallery/PictureViewController.h"
#include "Gallery/RelevantPicViewController.h"

#include "Articles/CommentClient.h"
#include "Articles/ItemPage.h"

#include "Common/APIClient.h"
#include "Common/ItemShare.h"
#include "Common/QXCommon.h"
#include "Common/QXWebViewController.h"
#include "Common/TapGestureRecognizer.h"
#include "Common/UIImage+Additional.h"
#include "Common/UILabel+StringFrame.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/ImageLoader.h"
#include "Services/Analytics.h"
#include "Services/PhotoAlbum.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QPalette>
#include <QUrl>

#include <cmath>

namespace {
const QString kPageName = QStringLiteral("图集详情页");
const QString kBadData = QStringLiteral("数据错误");
const QString kLoadFailed = QStringLiteral("加载失败, 请重试");
constexpr double kCollectHudSeconds = 1.5;
const QString kCollectNormal = QStringLiteral(":/gallery/button_collect_normal.svg");
const QString kCollectSelected = QStringLiteral(":/gallery/button_collect_selected.svg");

// Registering during static initialisation lets Storyboard::instantiate create this screen by the
// names "Main" and "PicturePageViewController".
[[maybe_unused]] const bool registeredPicturePageViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("PicturePageViewController"),
                               [] { return new PicturePageViewController; });
    return true;
}();
} // namespace

const QColor PicturePageViewController::kCountColor(255, 127, 2);
const QColor PicturePageViewController::kCountReturnedColor(40, 32, 73);

PicturePageViewController::PicturePageViewController(QObject *parent) : PageViewController(parent) {}

PicturePageViewController::~PicturePageViewController() = default;

void PicturePageViewController::bindData(const QVariantMap &data)
{
    // Both values first: loading the view starts the requests, which read them.
    m_aid = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("aid"))));
    m_isFromWebView = data.value(QStringLiteral("isFromWebView")).toBool();
    // Fetching view() loads it, which runs viewDidLoad and its requests, so m_aid and
    // m_isFromWebView must already be set.
    QWidget *screen = view();
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, Qt::black);
    screen->setPalette(palette);
    m_currentIndex = 0;
}

QString PicturePageViewController::picDataUrl() const
{
    // The id is percent-encoded so characters such as a space or "&" cannot break the query: "a b"
    // becomes "a%20b".
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(m_aid));
    // A set opened from a web page is asked of the Cache host by full address; otherwise only the
    // query string is returned.
    if (m_isFromWebView)
        return Settings::host(Settings::Host::Cache) + QStringLiteral("/apppic/?aid=") + id;
    return QStringLiteral("?aid=") + id;
}

void PicturePageViewController::viewDidLoad()
{
    PageViewController::viewDidLoad();
    // Screens pushed from here show a back button without a title.
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    // The push presenter's close button, when there is one, stays.
    if (!navigationItem()->leftBarButtonItem()) {
        navigationItem()->setLeftBarButtonItem(new BarButtonItem(
            QIcon(QStringLiteral(":/comments/item_back.svg")), BarButtonItem::Plain, [this] { pop(); },
            this));
    }
    // Whichever left item is in place, the presenter's or the back button made above, is tinted
    // white.
    navigationItem()->leftBarButtonItem()->setTintColor(Qt::white);
    requsePicData();
    requsetReplyNumber();

    const int width = Window::screenSize().width();
    // The screen width picks the bar's layout variant.
    m_bottomView = new PicBottomView(width, view());
    placeBottomView();
    connect(m_bottomView->collectButton(), &QAbstractButton::clicked, this,
            [this] { onCollectButtonPressed(); });
    connect(m_bottomView->shareButton(), &QAbstractButton::clicked, this, [this] { onShareButtonPressed(); });
    connect(m_bottomView->downloadButton(), &QAbstractButton::clicked, this,
            [this] { onDownloadButtonPressed(); });
    // Raised so the pages added later by the pager stay beneath the bar.
    m_bottomView->raise();
    // A tap anywhere on the screen toggles the navigation bar and the bottom bar.
    m_hideBottomViewTap = new TapGestureRecognizer(view(), [this](TapGestureRecognizer *) { tapHandler(); });
}

void PicturePageViewController::requsePicData()
{
    // The QPointer drops an answer that arrives after this screen was deleted.
    QPointer<PicturePageViewController> self(this);
    APIClient::sharedClient()->GET(
        picDataUrl(), {},
        [self](HTTPTask *, const QJsonValue &answer) {
            if (self)
                self->bindAnswer(answer);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (self)
                Feedback::showMessageHUD(self, kLoadFailed, 1);
        });
}

void PicturePageViewController::bindAnswer(const QJsonValue &answer)
{
    // An empty array, or one whose first element is no object, is bad data as much as no array.
    const QJsonArray list = answer.toArray();
    if (!answer.isArray() || list.isEmpty() || !list.first().isObject()) {
        Feedback::showMessageHUD(this, kBadData, 1);
        return;
    }
    const QJsonObject set = list.first().toObject();
    // Only these keys go into m_newsData, which sharing and favourites use; content, relevant and
    // domain are read separately below.
    static const QStringList kept = {"aid",     "click",     "description", "html5", "litpic", "murl",
                                     "pubdate", "timestamp", "title",       "type",  "url",    "writer"};
    // Cleared so keys from an earlier answer cannot survive a new one.
    m_newsData.clear();
    for (const QString &key : kept) {
        if (set.contains(key))
            m_newsData.insert(key, set.value(key).toVariant());
    }
    m_titleText = Json::string(set.value(QStringLiteral("title")));
    // m_picTitle is what the bar shows; m_titleText goes to comments and sharing.
    m_picTitle = m_titleText;
    // If content is no array the list is empty, and bindPicData then shows no page.
    m_picData = set.value(QStringLiteral("content")).toArray().toVariantList();
    const QJsonValue relevant = set.value(QStringLiteral("relevant"));
    m_relevantData = relevant.isArray() ? relevant.toArray().toVariantList() : QVariantList();
    m_domain = Json::string(set.value(QStringLiteral("domain")));
    bindPicData();
}

void PicturePageViewController::bindPicData()
{
    PictureViewController *page = PictureViewController::pictureViewControllerForPageIndex(0, m_picData);
    // With no pictures there is no page 0, so neither a page nor the data source is set.
    if (!page)
        return;
    page->setDelegate(this);
    // The data source is set only once a first page exists to page from.
    setDataSource(this);
    setViewControllers({page}, NavigationDirection::Forward, false);
}

ViewController *PicturePageViewController::viewControllerBeforeViewController(PageViewController *,
                                                                              ViewController *viewController)
{
    auto *page = qobject_cast<PictureViewController *>(viewController);
    // Page 0 has nothing before it, and neither has the related-sets page, which is no
    // PictureViewController.
    if (!page || page->pageIndex() <= 0)
        return nullptr;
    PictureViewController *before =
        PictureViewController::pictureViewControllerForPageIndex(page->pageIndex() - 1, m_picData);
    if (before)
        before->setDelegate(this);
    return before;
}

ViewController *PicturePageViewController::viewControllerAfterViewController(PageViewController *,
                                                                             ViewController *viewController)
{
    auto *page = qobject_cast<PictureViewController *>(viewController);
    if (!page)
        return nullptr; // nothing after the related-sets page
    // Example with 12 pictures: page 10 gives next 11 < 12, so picture 11 follows; page 11 gives
    // 12, so the related page or nothing follows.
    const qsizetype next = page->pageIndex() + 1;
    if (next < m_picData.size()) {
        PictureViewController *after =
            PictureViewController::pictureViewControllerForPageIndex(next, m_picData);
        // next is within the list, so the factory never returns null here.
        after->setDelegate(this);
        return after;
    }
    if (m_relevantData.isEmpty())
        return nullptr;
    auto *relevant = new RelevantPicViewController;
    relevant->setDelegate(this);
    // The related page gets the navigation controller wrapped as a QObject inside the QVariant.
    relevant->bindData({{QStringLiteral("relevant"), m_relevantData},
                        {QStringLiteral("navigationController"),
                         QVariant::fromValue(static_cast<QObject *>(navigationController()))}});
    return relevant;
}

void PicturePageViewController::pictureWillAppearInPicViewController(PictureViewController *page)
{
    m_currentIndex = page->pageIndex();
    m_currentPictureViewController = page;
    // A tap on the picture itself (which takes its own presses) hides and shows the bars too.
    if (PicView *picture = page->picView())
        connect(picture, &PicView::singleTapped, this, &PicturePageViewController::tapHandler,
                Qt::UniqueConnection);
    setBottomViewContent();
}

void PicturePageViewController::viewDidLayoutSubviews()
{
    PageViewController::viewDidLayoutSubviews();
    placeBottomView();
}

void PicturePageViewController::placeBottomView()
{
    // At the bottom edge, above the pages (which come and go beneath it).
    if (!m_bottomView)
        return;
    // Placed flush with the bottom: a 667-high screen and a 150-high bar put it at y 517.
    m_bottomView->move(0, view()->height() - m_bottomView->height());
    m_bottomView->raise();
}

void PicturePageViewController::setBottomViewContent()
{
    if (!m_bottomView)
        return;
    placeBottomView();
    // One-based: index 2 of 12 shows "3/12".
    m_bottomView->setProgress(m_currentIndex + 1, m_picData.size());
    m_bottomView->titleTextLabel()->setText(m_picTitle);
    Label *description = m_bottomView->descriptionLabel();
    // A fixed frame at x 5, y 36, width 310 is set before the height is fitted below.
    description->setGeometry(5, 36, 310, 60);
    description->setText(
        Json::string(QJsonValue::fromVariant(m_picData.value(m_currentIndex).toMap().value("text"))));
    // Sized to fit its text within the room above the bar's buttons: a longer caption shows the lines
    // that fit, the last cut off with "…".
    const int room = m_bottomView->descriptionMaxHeight();
    // Example: with room 80, text measuring 45.3 high gets 46; text measuring 120 high gets 80.
    description->resize(
        310,
        std::min(room, int(std::ceil(Text::boundingRectWithSize(description, QSizeF(310, room)).height()))));
}

void PicturePageViewController::tapHandler()
{
    if (!m_bottomView)
        return;
    // Both bars follow the bottom bar's state, so they are hidden or shown together.
    const bool hide = !m_bottomView->isHidden();
    if (navigationController())
        navigationController()->setNavigationBarHidden(hide);
    m_bottomView->setHidden(hide);
}

void PicturePageViewController::requsetReplyNumber()
{
    // One count request (or pending retry) per screen at a time, none once the screen is gone.
    QPointer<PicturePageViewController> self(this);
    // The client is given this screen as owner, and the QPointer drops a count that arrives after
    // it was deleted.
    CommentClient::fetchCount(this, m_aid, [self](const QJsonValue &count) {
        if (self)
            self->bindReplyNumber(count);
    });
}

void PicturePageViewController::bindReplyNumber(const QJsonValue &count)
{
    // Only undefined or null is refused; a count of 0 is still shown.
    if (count.isUndefined() || count.isNull()) {
        Feedback::showMessageHUD(this, kBadData, 1);
        return;
    }
    m_replyNumber = count;
    makeReplyNumberButton();
    // The colour and title are applied after kRecolourDelayMs.
    recolourReplyNumberButton(kCountColor);
}

void PicturePageViewController::makeReplyNumberButton()
{
    // Made once and held by QPointer; if it was deleted with its bar item the pointer is null and
    // a new one is made.
    if (!m_replyNumberButton) {
        m_replyNumberButton = new Button;
        m_replyNumberButton->resize(60, 20);
        m_replyNumberButton->setFont(Font::system(12));
        m_replyNumberButton->setTitleColor(Qt::white);
        m_replyNumberButton->setCornerRadius(2);
        connect(m_replyNumberButton, &QAbstractButton::clicked, this,
                [this] { onReplyNumberButtonButtonPressed(); });
    }
    // One bar item holds the button for as long as both exist; taking the item off the bar may
    // delete both, and then they are made again.
    if (!m_replyNumberItem || m_replyNumberItem->customView() != m_replyNumberButton)
        m_replyNumberItem = new BarButtonItem(m_replyNumberButton, this);
    // The item is set only when it is not already there.
    if (navigationItem()->rightBarButtonItem() != m_replyNumberItem)
        navigationItem()->setRightBarButtonItem(m_replyNumberItem);
}

void PicturePageViewController::recolourReplyNumberButton(const QColor &colour)
{
    Scheduler::after(
        kRecolourDelayMs,
        [this, colour] {
            // The button may have been deleted during the 500 ms wait.
            if (!m_replyNumberButton)
                return;
            m_replyNumberButton->setBackgroundColor(colour);
            // The title is the stored count followed by "条评论".
            m_replyNumberButton->setTitle(QStringLiteral("%1条评论").arg(Json::string(m_replyNumber)));
        },
        this);
}

void PicturePageViewController::relevantPictureViewControllerWillShow(bool show)
{
    // true when the related-sets page is shown, false when the pager goes back to pictures.
    if (show) {
        setTitle(QStringLiteral("推荐图集"));
        if (navigationController())
            navigationController()->setNavigationBarHidden(false);
        if (m_bottomView)
            m_bottomView->hide();
        // Clearing the right item takes the count button off the bar; makeReplyNumberButton puts
        // it back or remakes it later.
        navigationItem()->setRightBarButtonItem(nullptr);
        // Removing the recognizer's event filter keeps taps on the related page from toggling the
        // bars.
        view()->removeEventFilter(m_hideBottomViewTap);
        // The related sets sit on white: the left item takes the bar's own tint so it stays visible.
        if (BarButtonItem *left = navigationItem()->leftBarButtonItem())
            left->setTintColor(QColor());
        return;
    }
    setTitle(QString());
    if (BarButtonItem *left = navigationItem()->leftBarButtonItem())
        left->setTintColor(Qt::white);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false);
    if (m_bottomView)
        m_bottomView->show();
    // Reinstalling the filter brings the tap toggle back for the pictures.
    view()->installEventFilter(m_hideBottomViewTap);
    makeReplyNumberButton();
    recolourReplyNumberButton(kCountReturnedColor);
}

void PicturePageViewController::onReplyNumberButtonButtonPressed()
{
    // An empty title means the set has not loaded yet, so the comments cannot be opened.
    if (m_titleText.isEmpty() || !navigationController())
        return;
    ViewController *comments =
        Storyboard::instantiate(QStringLiteral("Main"), QStringLiteral("NewsCommentViewController"));
    if (!comments)
        return;
    comments->bindData({{QStringLiteral("aid"), m_aid},
                        {QStringLiteral("title"), m_titleText},
                        {QStringLiteral("domain"), m_domain},
                        {QStringLiteral("unenableGesturePop"), true}});
    navigationController()->pushViewController(comments, true);
}

void PicturePageViewController::onShareButtonPressed()
{
    SocialClient *social = Services::social();
    // m_newsData is empty until the set's answer arrives, and there is nothing to share without
    // it.
    if (m_newsData.isEmpty() || !social)
        return;
    SocialClient::ShareContent content;
    content.image = QStringLiteral("share-icon");
    const QPointer<PicturePageViewController> self = this;
    social->presentShareSheet(view(), content, QXWebViewController::sharePlatforms(),
                              [self](const QString &platform, SocialClient::ShareContent &share) {
                                  // The content is filled in only when a platform is chosen, and
                                  // only if the screen still exists then.
                                  if (self)
                                      ItemShare::fill(platform, share, self->m_titleText, self->m_newsData);
                              },
                              {});
}

void PicturePageViewController::onCollectButtonPressed()
{
    if (m_newsData.isEmpty())
        return;
    if (m_isCollected) {
        Feedback::showMessageHUD(this, QStringLiteral("已取消收藏"), kCollectHudSeconds);
        QXCommon::uncacheCollectId(m_aid);
    } else {
        // The favourites list reopens the set from the same source.
        QVariantMap record = m_newsData;
        record.insert(QStringLiteral("collectType"), QStringLiteral("news"));
        record.insert(QStringLiteral("isFromWebView"), m_isFromWebView);
        // When the record is refused the state is not flipped, so the icon stays as it was.
        if (!QXCommon::cacheCollectId(m_aid, record)) {
            Feedback::showMessageHUD(this, ItemPage::kFavouriteRefused, kCollectHudSeconds);
            return;
        }
        Feedback::showMessageHUD(this, QStringLiteral("已收藏"), kCollectHudSeconds);
    }
    // Flipped only after the store succeeded, or after removal.
    m_isCollected = !m_isCollected;
    showCollected();
}

void PicturePageViewController::showCollected()
{
    if (m_bottomView)
        m_bottomView->collectButton()->setImage(QIcon(m_isCollected ? kCollectSelected : kCollectNormal));
}

void PicturePageViewController::dismissViewController()
{
    if (navigationController())
        navigationController()->dismissViewControllerAnimated(true);
}

void PicturePageViewController::onDownloadButtonPressed()
{
    // The page may be gone, leaving the QPointer null; a picture that cannot be saved does
    // nothing.
    if (m_currentPictureViewController)
        m_currentPictureViewController->savePictureToAlbum(this);
}

void PicturePageViewController::pop()
{
    if (navigationController())
        navigationController()->popViewControllerAnimated(true);
}

void PicturePageViewController::viewWillAppear(bool animated)
{
    PageViewController::viewWillAppear(animated);
    if (NavigationController *nav = navigationController()) {
        // Swipes belong to the pages; the pictures show through a clear bar.
        nav->setInteractivePopEnabled(false);
        BarStyle::makeNavigationBarLight(this);
        nav->navigationBar()->setTranslucent(true);
        nav->navigationBar()->setBackgroundImage(
            Pictures::imageWithColor(Qt::transparent, QSizeF(100, NavigationBar::kTotalHeight)));
    }
    // Read again each time the screen appears, so a change made elsewhere, such as in the
    // favourites list, shows here.
    m_isCollected = !QXCommon::getCollectDataForId(m_aid).isEmpty();
    showCollected();
    // Paired with endLogPageView in viewWillDisappear under the same page name.
    Services::analytics()->beginLogPageView(kPageName);
}

void PicturePageViewController::viewWillDisappear(bool animated)
{
    PageViewController::viewWillDisappear(animated);
    if (NavigationController *nav = navigationController()) {
        // Undoes each change that viewWillAppear made to the shared navigation bar and pop
        // gesture.
        nav->setInteractivePopEnabled(true);
        nav->setNavigationBarHidden(false);
        nav->navigationBar()->setTranslucent(false);
        nav->navigationBar()->setBackgroundImage(QImage());
    }
    Services::analytics()->endLogPageView(kPageName);
}
