/*
 * Builds the 更多 tab's grouped table and acts on its rows. Section 0 is the user header, sections 1
 * to 3 come from the fixed groups in m_cellData, and a last section holds the log-out row only
 * while a user is signed in. numberOfSections, numberOfRowsInSection, cellForRowAtIndexPath and
 * didSelectRowAtIndexPath all depend on that same section layout. The table is reloaded when the
 * screen appears, when the user's token changes and after a confirmed log-out, so the rows follow
 * the sign-in state these methods read.
 */
#include "MoreIndexViewController.h"

#include "Account/MenuCell.h"
#include "Account/UserInfoCell.h"

#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "Common/UIAlertView+BlockExtensions.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Settings.h"
#include "Network/ImageLoader.h"
#include "Services/Analytics.h"
#include "Services/LinkOpener.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

#include <QIcon>
#include <QLabel>

#include <cstdio>

namespace {
// viewWillAppear and viewWillDisappear must pass this same name for the begin and end page-view
// calls to pair up.
const QString kPageName = QStringLiteral("其他页");
const QString kHeaderIdentifier = QStringLiteral("UserInfoCell");
const QString kMenuIdentifier = QStringLiteral("MoreCell");
// Sections 1 to kGroupCount map to m_cellData[section - 1].
constexpr int kGroupCount = 3;
constexpr qreal kHeaderHeight = 80;
constexpr qreal kRowHeight = 44;
constexpr qreal kLogoutHeight = 60;

// Runs during static initialisation, so Storyboard can create this screen as
// "Main"/"MoreIndexViewController" before any code asks for it; the flag itself is never read.
[[maybe_unused]] const bool registeredMoreIndexViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("MoreIndexViewController"),
                               [] { return new MoreIndexViewController; });
    return true;
}();

// One menu entry in the {"img", "text"} shape that cellForRowAtIndexPath reads; both arguments are
// UTF-8 literals.
QVariantMap row(const char *image, const char *text)
{
    return {{QStringLiteral("img"), QString::fromUtf8(image)},
            {QStringLiteral("text"), QString::fromUtf8(text)}};
}

} // namespace

MoreIndexViewController::MoreIndexViewController(QObject *parent) : ViewController(parent) {}

// Detaches the table before this controller goes away, so the table cannot call into a destroyed
// data source or delegate; the QPointer skips this if the table is already gone.
MoreIndexViewController::~MoreIndexViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

// Built once on first call; this order is the order handed to the share sheet.
const QStringList &MoreIndexViewController::sharePlatforms()
{
    static const QStringList platforms{QStringLiteral("wxsession"), QStringLiteral("wxtimeline"),
                                       QStringLiteral("qq"),        QStringLiteral("qzone"),
                                       QStringLiteral("sina"),      QStringLiteral("sms"),
                                       QStringLiteral("email")};
    return platforms;
}

// WeChat session and timeline, QQ and Qzone get the fixed description; "sina", "sms", "email" and
// any other name get the recommendation followed by the store URL.
QString MoreIndexViewController::shareText(const QString &platform)
{
    static const QStringList described{QStringLiteral("wxsession"), QStringLiteral("wxtimeline"),
                                       QStringLiteral("qq"), QStringLiteral("qzone")};
    if (described.contains(platform))
        return QStringLiteral("赛迅+：专业的电子竞技资讯平台，为广大电竞玩家提供最优质的服务！");
    return QStringLiteral("推荐个电竞APP，新闻很赞还能赚QB！") + Settings::storeUrl();
}

// Returns without pushing when there is no navigation controller or the storyboard lacks the
// screen, so a null controller is never pushed.
void MoreIndexViewController::showApps()
{
    NavigationController *navigation = navigationController();
    const QString name = QStringLiteral("AppsViewController");
    if (!navigation || !Storyboard::contains(QStringLiteral("Main"), name))
        return;
    ViewController *apps = Storyboard::instantiate(QStringLiteral("Main"), name);
    apps->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(apps, true);
}

void MoreIndexViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto *title = new Label(QStringLiteral("枫果"));
    title->resize(200, 30);
    title->setTextColor(Qt::white);
    title->setFontSize(22, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    navigationItem()->setTitleView(title);
    // An empty title here gives screens pushed from this one a back button without text.
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    navigationItem()->setRightBarButtonItem(new BarButtonItem(
        QStringLiteral("应用推荐"), BarButtonItem::Plain, [this] { showApps(); }, this));

    // Each inner list is one section (1 to 3), and the row order here sets the indices that
    // didSelectRowAtIndexPath switches on, so a reorder must be matched there.
    m_cellData = {
        QVariantList{row("more_icon_star", "我的收藏"), row("more_icon_delete", "清除缓存")},
        QVariantList{row("more_icon_app_store", "去App Store评个5分吧"),
                     row("more_icon_share_app", "转给朋友"), row("more_icon_welcome", "欢迎页")},
        QVariantList{row("more_icon_compose", "投稿说明"), row("more_icon_feedback", "意见反馈"),
                     row("more_icon_weibo", "关注我们的微博"), row("more_icon_about_us", "关于我们")},
    };

    m_tableView = new TableView(TableView::Style::Grouped, view());
    m_tableView->setGeometry(view()->rect());
    // Only the header and menu cells are reused; the log-out row is built anew in
    // cellForRowAtIndexPath.
    m_tableView->registerCell(kHeaderIdentifier, [] { return new UserInfoCell; });
    m_tableView->registerCell(kMenuIdentifier, [] {
        auto *cell = new TableViewCell(TableViewCell::Style::Default, kMenuIdentifier);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        return cell;
    });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    // The restored reader's token may come while the tab is shown.
    connect(QXUser::sharedInstance(), &QXUser::tokenChanged, this, &MoreIndexViewController::loginOrLogout);
}

// The table exists only after viewDidLoad, hence the check.
void MoreIndexViewController::viewDidLayoutSubviews()
{
    if (m_tableView)
        m_tableView->setGeometry(view()->rect());
}

void MoreIndexViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarDark(this);
    Services::analytics()->beginLogPageView(kPageName);
}

void MoreIndexViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    Services::analytics()->endLogPageView(kPageName);
}

void MoreIndexViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Reloading on every appearance picks up a sign-in or sign-out made on another screen.
    loginOrLogout();
}

void MoreIndexViewController::loginOrLogout()
{
    if (m_tableView)
        m_tableView->reloadData();
}

int MoreIndexViewController::numberOfSections(TableView *)
{
    // Header plus three groups plus the log-out section when signed in: 5 sections signed in, 4
    // signed out.
    return kGroupCount + (QXUser::sharedInstance()->getIsLoged() ? 2 : 1);
}

int MoreIndexViewController::numberOfRowsInSection(TableView *, int section)
{
    // The groups hold 2, 3 and 4 rows; the header and log-out sections hold one row each.
    if (section >= 1 && section <= kGroupCount)
        return int(m_cellData.value(section - 1).toList().size());
    return 1;
}

qreal MoreIndexViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Only the header is taller; the log-out row also gets kRowHeight here.
    return indexPath.section == 0 ? kHeaderHeight : kRowHeight;
}

TableViewCell *MoreIndexViewController::cellForRowAtIndexPath(TableView *tableView,
                                                              const IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        auto *cell =
            static_cast<UserInfoCell *>(tableView->dequeueReusableCell(kHeaderIdentifier, indexPath));
        cell->bindData();
        return cell;
    }
    if (indexPath.section <= kGroupCount) {
        TableViewCell *cell = tableView->dequeueReusableCell(kMenuIdentifier, indexPath);
        const QVariantMap data =
            m_cellData.value(indexPath.section - 1).toList().value(indexPath.row).toMap();
        const QString image = data.value(QStringLiteral("img")).toString();
        // The icon name picks a resource file, e.g. "more_icon_star" loads
        // ":/more/more_icon_star.svg", drawn at 24×24.
        cell->imageView()->setPixmap(QIcon(QStringLiteral(":/more/%1.svg").arg(image)).pixmap(24, 24));
        cell->textLabel()->setText(data.value(QStringLiteral("text")).toString());
        return cell;
    }
    // Every section after the groups is the log-out row, styled as centred text with no accessory
    // and no selection highlight.
    auto *cell = new TableViewCell;
    cell->resize(int(tableView->width()), int(kLogoutHeight));
    cell->setAccessoryType(TableViewCell::AccessoryType::None);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->textLabel()->setText(QStringLiteral("退出登录"));
    cell->textLabel()->setFontSize(18);
    cell->textLabel()->setAlignment(Qt::AlignCenter);
    cell->textLabel()->setTextColor(QColor(255, 59, 48));
    return cell;
}

void MoreIndexViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Deselects first, so the highlight clears whatever the row does next.
    tableView->deselectRowAtIndexPath(indexPath, true);
    switch (indexPath.section) {
    case 0:
        // A tap on the header opens login only when signed out; when signed in it does nothing.
        if (!QXUser::sharedInstance()->getIsLoged())
            QXCommon::presentLoginViewController();
        return;
    case 1:
        if (indexPath.row == 0)
            openFavourites();
        else
            clearPictureCache();
        return;
    case 2:
        if (indexPath.row == 0)
            LinkOpener::open(QUrl(Settings::storeUrl()));
        else if (indexPath.row == 1)
            shareApp();
        else
            QXCommon::showWelcomeViewToView(Window::current());
        return;
    case 3: {
        // Indexed by row. Row 2 opens the microblog link instead, so its null entry is never read,
        // and the bounds check keeps any other row from reading past the four entries.
        static const char *const segues[] = {"contribute", "feedback", nullptr, "us"};
        if (indexPath.row == 2)
            LinkOpener::open(QUrl(Settings::weiboUrl()));
        else if (indexPath.row >= 0 && indexPath.row < 4)
            performSegueWithIdentifier(QString::fromLatin1(segues[indexPath.row]));
        return;
    }
    default:
        // Only section 4 reaches here, and that section exists only while signed in.
        confirmLogout();
    }
}

void MoreIndexViewController::openFavourites()
{
    NavigationController *navigation = navigationController();
    const QString storyboard = QStringLiteral("Main"),
                  identifier = QStringLiteral("CollectListViewController");
    // Logs and returns when there is no navigation controller or no such screen; otherwise the
    // list is pushed filtered to collectType "news".
    if (!navigation || !Storyboard::contains(storyboard, identifier)) {
        DebugLog::line(
            QStringLiteral("MoreIndexViewController: no screen %1/%2 to open").arg(storyboard, identifier));
        return;
    }
    ViewController *favourites = Storyboard::instantiate(storyboard, identifier);
    favourites->bindData({{QStringLiteral("collectType"), QStringLiteral("news")}});
    navigation->pushViewController(favourites, true);
}

void MoreIndexViewController::clearPictureCache()
{
    ImageLoader *loader = ImageLoader::shared();
    // Bytes to MiB with two decimals: 5242880 bytes gives "5.00", shown as 清除5.00M缓存内容.
    const double mebibytes = double(loader->diskCacheSize()) / 1048576.0;
    char size[64];
    std::snprintf(size, sizeof size, "%.2f", mebibytes);
    Alert::initWithTitle(QStringLiteral("清除缓存"),
                         QStringLiteral("清除%1M缓存内容").arg(QString::fromLatin1(size)),
                         [](int index) {
                             // Only button index 1, the single other button 确定, clears the disk
                             // and memory caches; any other index leaves them.
                             if (index != 1)
                                 return;
                             ImageLoader *loader = ImageLoader::shared();
                             loader->clearDisk();
                             loader->clearMemory();
                         },
                         QStringLiteral("取消"), {QStringLiteral("确定")})
        ->show();
}

void MoreIndexViewController::shareApp()
{
    SocialClient::ShareContent content;
    // Defaults only: the fill callback replaces the text with shareText for the chosen platform,
    // and the empty finish handler asks for no reward.
    content.text = QStringLiteral("我正在使用枫果随行，小伙伴儿们快来下载!") + Settings::storeUrl();
    content.image = QStringLiteral("share-icon");
    Services::social()->presentShareSheet(
        view(), content, sharePlatforms(),
        [](const QString &platform, SocialClient::ShareContent &share) { share.text = shareText(platform); },
        {});
}

void MoreIndexViewController::confirmLogout()
{
    // The alert may outlive this screen, so the callback holds a QPointer: the log-out always
    // runs, the reload only while the controller still exists.
    const QPointer<MoreIndexViewController> guard = this;
    Alert::initWithTitle(QStringLiteral("确定要登出帐号吗？"), QString(),
                         [guard](int index) {
                             if (index != 1)
                                 return;
                             QXUser::sharedInstance()->logout();
                             if (guard)
                                 guard->loginOrLogout();
                         },
                         QStringLiteral("取消"), {QStringLiteral("确定")})
        ->show();
}
