/*
 * Shows the mine tab in four sections: user info, the order and task history rows with badges,
 * share and help, and a logout row that appears only when signed in. Any change to the session's
 * counts, user id, token or points reloads the table. The history rows need a signed-in reader and
 * clear their badge before the segue. The share row opens a share sheet; a successful share asks
 * the points service for a reward, which is credited only while the same reader is still signed
 * in.
 */
#include "MineViewController.h"

#include "Account/AdListViewController.h"
#include "Account/MineCell.h"
#include "Account/TaskHeader.h"
#include "Account/UserInfoCell.h"

#include "Common/Log.h"
#include "Common/PointsClient.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "Common/UIAlertView+BlockExtensions.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Settings.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"

namespace {

// These storyboard identifiers serve both as segue names and as the names of the "Main" screens
// they open.
const QString kOrderHistory = QStringLiteral("ExchangeHistoryViewController");
const QString kTaskHistory = QStringLiteral("TaskHistoryViewController");
const QString kAboutUs = QStringLiteral("AboutUsViewController");
const QColor kBrandColor(40, 32, 73);

// The screens behind the rows are other areas' screens, made by name.
[[maybe_unused]] const bool registeredMineViewController = [] {
    Storyboard::registerScreen("Main", "MineViewController", [] { return new MineViewController; });
    // Each segue builds its screen only when "Main" has that screen, and returns null otherwise.
    for (const QString &identifier : {kOrderHistory, kTaskHistory, kAboutUs}) {
        Storyboard::registerSegue(QStringLiteral("MineViewController"), identifier, [identifier] {
            return Storyboard::contains(QStringLiteral("Main"), identifier)
                       ? Storyboard::instantiate(QStringLiteral("Main"), identifier)
                       : nullptr;
        });
    }
    return true;
}();

const QString kShareText = QStringLiteral("我正在使用枫果随行，小伙伴儿们快来下载!");
const QString kShareTitle = QStringLiteral("推荐个电竞APP，新闻很赞还能赚QB！");
const QString kAppShareText =
    QStringLiteral("赛迅+：专业的电子竞技资讯平台，为广大电竞玩家提供最优质的服务！");

} // namespace

MineViewController::MineViewController()
{
    // Section and row texts, with m_imageList parallel to it row by row. Section 0's placeholder
    // text is never shown, since that row is a UserInfoCell bound with empty data.
    m_list = {{QStringLiteral("userInfo")},
              {QStringLiteral("兑换记录"), QStringLiteral("任务记录")},
              {QStringLiteral("转给朋友"), QStringLiteral("帮助")},
              {QStringLiteral("退出登录")}};
    // Icon names indexed like m_list; sections 0 and 3 have none.
    m_imageList = {{},
                   {QStringLiteral("mine_item_duihuan"), QStringLiteral("mine_item_task")},
                   {QStringLiteral("more_icon_share_app"), QStringLiteral("mine_item_about_us")},
                   {}};
}

void MineViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    QXUser *user = QXUser::sharedInstance();
    // Each of these session changes reloads the whole table, which re-reads the counts and the
    // signed-in state.
    connect(user, &QXUser::newOrderMessageCountChanged, this, &MineViewController::reload);
    connect(user, &QXUser::newTaskMessageCountChanged, this, &MineViewController::reload);
    connect(user, &QXUser::uidChanged, this, &MineViewController::reload);
    connect(user, &QXUser::tokenChanged, this, &MineViewController::reload);
    connect(user, &QXUser::pointsChanged, this, &MineViewController::reload);

    navigationItem()->setTitleView(TaskHeader::makeTitleView());
    // An empty back item, so screens pushed from here show no title on their back button.
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    navigationItem()->setRightBarButtonItem(new BarButtonItem(
        QStringLiteral("赚积分"), BarButtonItem::Plain, [this] { showEarnPoints(); }, this));

    TableView *table = tableView();
    table->registerCell(QStringLiteral("UserInfoCell"), [] { return new UserInfoCell; });
    table->registerCell(QStringLiteral("MineCell"), [] { return new MineCell; });
    table->setTableFooterView(new QWidget);
}

void MineViewController::reload()
{
    if (isViewLoaded())
        tableView()->reloadData();
}

void MineViewController::showEarnPoints()
{
    NavigationController *navigation = navigationController();
    // Without a navigation controller there is nowhere to push the earn-points screen, so the tap
    // is ignored.
    if (!navigation)
        return;
    auto *earn = new AdListViewController;
    earn->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(earn, true);
}

void MineViewController::login()
{
    QXCommon::presentLoginViewController();
}

int MineViewController::numberOfSections(TableView *)
{
    const int sections = int(m_list.size());
    // When signed out, the last (logout) section is dropped, so 4 sections become 3.
    return QXUser::sharedInstance()->getIsLoged() ? sections : sections - 1;
}

int MineViewController::numberOfRowsInSection(TableView *, int section)
{
    // A section outside the list reports no rows.
    return section >= 0 && section < m_list.size() ? int(m_list.at(section).size()) : 0;
}

qreal MineViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // The user info row uses UserInfoCell::kHeight; every other row is 44 pt.
    return indexPath.section == 0 ? UserInfoCell::kHeight : 44;
}

TableViewCell *MineViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    QXUser *user = QXUser::sharedInstance();
    if (indexPath.section == 0) {
        auto *cell = static_cast<UserInfoCell *>(
            tableView->dequeueReusableCell(QStringLiteral("UserInfoCell"), indexPath));
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->bindData({});
        return cell;
    }
    if (indexPath.section == 1 || indexPath.section == 2) {
        auto *cell =
            static_cast<MineCell *>(tableView->dequeueReusableCell(QStringLiteral("MineCell"), indexPath));
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->textLabel()->setText(m_list.at(indexPath.section).value(indexPath.row));
        const QString imageName = m_imageList.at(indexPath.section).value(indexPath.row);
        // Badges follow the session: a signed-out reader sees none.
        const qint64 badge = indexPath.section == 2 || !user->getIsLoged() ? 0
                             : indexPath.row == 0                          ? user->newOrderMessageCount()
                                                                           : user->newTaskMessageCount();
        cell->bindData({{QStringLiteral("imageName"), imageName}, {QStringLiteral("badgeValue"), badge}});
        return cell;
    }
    // The logout row is a new cell each time rather than a dequeued one; value() gives an empty
    // title if the entry is missing.
    auto *cell = new TableViewCell;
    cell->resize(tableView->width(), 60);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    Label *label = cell->textLabel();
    label->setText(m_list.value(3).value(0));
    label->setFontSize(18);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(kBrandColor);
    return cell;
}

void MineViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    QXUser *user = QXUser::sharedInstance();
    switch (indexPath.section) {
    case 1:
        // A signed-out tap on either history row opens the login screen instead.
        if (!user->getIsLoged()) {
            login();
            return;
        }
        if (indexPath.row == 0) {
            // The count is cleared and saved before the segue, so the next reload shows no badge
            // on that row.
            user->setNewOrderMessageCount(0);
            user->save();
            performSegueWithIdentifier(kOrderHistory);
        } else {
            user->setNewTaskMessageCount(0);
            user->save();
            performSegueWithIdentifier(kTaskHistory);
        }
        return;
    case 2:
        if (indexPath.row == 0)
            shareApp();
        else
            performSegueWithIdentifier(kAboutUs);
        return;
    case 3: {
        const QPointer<MineViewController> self(this);
        Alert::initWithTitle(QStringLiteral("确定要登出帐号吗？"), QString(),
                             [self](int index) {
                                 if (index != 1)
                                     return;
                                 QXUser::sharedInstance()->logout();
                                 if (self)
                                     self->reload();
                             },
                             QStringLiteral("取消"), {QStringLiteral("确定")})
            ->show();
        return;
    }
    default:
        return;
    }
}

void MineViewController::shareApp()
{
    SocialClient::ShareContent content;
    // This default text ends with the store link; fillShareContent() rewrites it for the chosen
    // platform.
    content.text = kShareText + Settings::storeUrl();
    content.image = QStringLiteral("share-icon");
    Services::social()->presentShareSheet(
        view(), content,
        {QStringLiteral("wxsession"), QStringLiteral("wxtimeline"), QStringLiteral("qq"),
         QStringLiteral("qzone"), QStringLiteral("sms"), QStringLiteral("email")},
        &MineViewController::fillShareContent,
        [](const QString &, int responseCode) { MineViewController::shareFinished(responseCode); });
}

// Called for the chosen platform. The four app platforms get the app text and no URL, and qzone
// also gets no title. sms and email get the title followed by the store link.
void MineViewController::fillShareContent(const QString &platform, SocialClient::ShareContent &content)
{
    content.title = kShareTitle;
    static const QStringList kAppPlatforms{QStringLiteral("wxsession"), QStringLiteral("wxtimeline"),
                                           QStringLiteral("qq"), QStringLiteral("qzone")};
    if (kAppPlatforms.contains(platform)) {
        // These platforms carry the client's own link; the message adds none of its own.
        content.url = QUrl();
        if (platform == u"qzone")
            content.title.clear();
        content.text = kAppShareText;
    } else {
        content.text = kShareTitle + Settings::storeUrl();
    }
}

void MineViewController::shareFinished(int responseCode)
{
    QXUser *user = QXUser::sharedInstance();
    // No reward for a signed-out reader or for a share that did not succeed.
    if (!user->getIsLoged() || responseCode != SocialClient::Success)
        return;
    // A reward belongs to the reader it was asked for: another reader's session never gets it.
    const AnswerScope reader = AnswerScope().sameUser();
    PointsClient::shareReward(user->uid(), reader.bind([](HTTPTask *, const QJsonValue &answer) {
        // Only a code of 1 credits the reward, with the two messages; any other answer or a
        // failure is dropped silently.
        if (PointsClient::code(answer) != 1)
            return;
        QXUser::sharedInstance()->addReward(PointsClient::rewardOf(answer),
                                            QStringLiteral("您已经成功分享,请收下%1点积分"),
                                            QStringLiteral("天天分享,天天拿QB"));
    }),
                              [](HTTPTask *, const HTTPError &) {});
}
