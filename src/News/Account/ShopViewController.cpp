/*
 * Shows the points shop as a paged table fed by PointsClient::shopList, under a header that shows
 * the balance or a login button. viewDidLoad builds the bar buttons and header, follows token
 * changes and starts the first pull. pullToRefresh and infiniteScroll send their requests through
 * the base class's sendRefresh and sendLoadMore. Both answers go through bindResponseObject, which
 * passes isUp true for a pull and false for a later page on to bindRows. Each row's handler
 * carries the item bound into it to exchangeItem, which needs a signed-in user and a navigation
 * controller.
 */
#include "ShopViewController.h"

#include "Account/ExchangeDetailVC.h"
#include "Account/ExchangeViewController.h"
#include "Account/QianDaoSuccessAlertView.h"
#include "Account/ShopCell.h"
#include "Common/PointsClient.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/Settings.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QPointer>

namespace {
// Runs at static initialisation, so the storyboard can make this screen by its name before any
// screen is opened.
[[maybe_unused]] const bool registeredShopViewController = [] {
    Storyboard::registerScreen("Main", "ShopViewController", [] { return new ShopViewController; });
    return true;
}();

const QString kDataFailure = QStringLiteral("数据异常");
constexpr int kHeaderHeight = 44;
const QColor kDark(21, 21, 21);
const QColor kOrange(255, 60, 0);
} // namespace

ShopViewController::ShopViewController() : HTTPTableViewController(TableView::Style::Plain)
{
    setTitle(QStringLiteral("商城"));
}

void ShopViewController::viewDidLoad()
{
    HTTPTableViewController::viewDidLoad();
    // An empty back title: pages pushed from here show a back button without this screen's title.
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    navigationItem()->setRightBarButtonItem(new BarButtonItem(
        QStringLiteral("兑换QB"), BarButtonItem::Plain, [this] { showExchangePage(); }, this));
    TableView *table = tableView();
    table->setTableFooterView(new QWidget);
    setURLString(Settings::host(Settings::Host::Points) + QStringLiteral("/data.ashx?class=shop"));

    const int width = Window::screenSize().width();
    auto *header = new QWidget;
    header->resize(width, kHeaderHeight);
    m_pointslabel = new RewardTitleLabel(header);
    m_pointslabel->setGeometry(15, 0, width - 30, kHeaderHeight);
    m_pointslabel->setAlignment(Qt::AlignLeft);
    m_pointslabel->setColors(kDark, kOrange);
    m_loginBtn = new Button(Button::Custom, header);
    // 70 pt wide with a 15 pt right margin; its top at 7 centres the 30 pt height in the 44 pt
    // header.
    m_loginBtn->setGeometry(width - 85, 7, 70, 30);
    m_loginBtn->setTitle(QStringLiteral("登录"));
    m_loginBtn->setTitleColor(Qt::white);
    m_loginBtn->setCornerRadius(4);
    m_loginBtn->setBackgroundImage(QIcon(QStringLiteral(":/shop/global_red.svg")));
    m_loginBtn->setHandler([this] { login(); });
    table->setTableHeaderView(header);
    m_header = header;

    // The restored reader's token may come while the tab is shown.
    connect(QXUser::sharedInstance(), &QXUser::tokenChanged, this, &ShopViewController::updateBalanceHeader);
    // Starts the first load as soon as the view is built.
    PullToRefresh::triggerPullToRefresh(table);
}

void ShopViewController::viewWillAppear(bool animated)
{
    HTTPTableViewController::viewWillAppear(animated);
    updateBalanceHeader();
}

void ShopViewController::viewDidLayoutSubviews()
{
    HTTPTableViewController::viewDidLayoutSubviews();
    // A zero inset lets separators run edge to edge; willDisplayCell clears each cell's own inset
    // and margins for the same reason.
    tableView()->setSeparatorInset(EdgeInsets{});
}

void ShopViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    cell->setSeparatorInset(EdgeInsets{});
    cell->setLayoutMargins(EdgeInsets{});
}

void ShopViewController::updateBalanceHeader()
{
    QXUser *user = QXUser::sharedInstance();
    const bool signedIn = user->getIsLoged();
    if (signedIn) {
        const QString text = QStringLiteral("当前积分: %1积分").arg(user->points());
        // The highlighted range skips the 6-character prefix "当前积分: " and the 2-character suffix
        // "积分". For 120 points the text is 11 characters, so the range starts at 6 and is 3 long,
        // which is "120".
        m_pointslabel->setText(text, 6, text.size() - 8);
    } else {
        // A former user's balance is not left on show.
        m_pointslabel->setText(QString(), 0, 0);
    }
    // The login button shows only while no one is signed in.
    m_loginBtn->setHidden(signedIn);
}

void ShopViewController::login()
{
    QXCommon::presentLoginViewController();
}

void ShopViewController::exchangeItem(const QVariantMap &item)
{
    // A signed-out reader gets the login screen instead of the form.
    if (!QXUser::sharedInstance()->getIsLoged()) {
        QXCommon::presentLoginViewController();
        return;
    }
    NavigationController *navigation = navigationController();
    // Outside a navigation controller, nothing opens.
    if (!navigation)
        return;
    auto *form = new ExchangeDetailVC;
    form->setHidesBottomBarWhenPushed(true);
    form->bindData(item);
    navigation->pushViewController(form, true);
}

void ShopViewController::showExchangePage()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *page = new ExchangeViewController;
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

void ShopViewController::pullToRefresh()
{
    // Each pull also asks the session for a new balance.
    QXUser::sharedInstance()->updatePoints();
    parameters().insert(QStringLiteral("channel"), PointsClient::channel());
    // Dropping "start" and passing no start to shopList asks for the first page.
    parameters().remove(QStringLiteral("start"));
    QPointer<ShopViewController> self(this);
    sendRefresh(
        [](APIClient::Success success, APIClient::Failure failure) {
            return PointsClient::shopList(std::nullopt, success, failure);
        },
        [self](const QJsonValue &answer) { self->bindResponseObject(answer, true); },
        [self] { Feedback::showMessageHUD(self, kDataFailure, kFailureSeconds); });
}

void ShopViewController::infiniteScroll()
{
    // The next page starts after the rows already held; with 20 rows it asks from 20.
    const qint64 start = list().size();
    parameters().insert(QStringLiteral("start"), start);
    QPointer<ShopViewController> self(this);
    sendLoadMore(
        [start](APIClient::Success success, APIClient::Failure failure) {
            return PointsClient::shopList(start, success, failure);
        },
        [self](const QJsonValue &answer) { self->bindResponseObject(answer, false); }, {});
}

void ShopViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    const std::optional<PointsClient::Page> page = PointsClient::listPage(responseObject);
    // When listPage finds no usable page, it returns nothing and the rows stay as they are.
    if (page)
        bindRows(page->rows, page->count, isUp);
}

TableViewCell *ShopViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<ShopCell *>(tableView->dequeueReusableCell(QStringLiteral("ShopCell")));
    if (!cell)
        cell = new ShopCell;
    cell->bindData(list().value(indexPath.row).toMap());
    QPointer<ShopViewController> self(this);
    // The item bound into the row, not an index into a list a later page may have replaced.
    cell->setExchangedHandler([self](ShopCell *tapped) {
        // The row can outlive this screen, so the tap checks that the screen still exists.
        if (self)
            self->exchangeItem(tapped->item());
    });
    return cell;
}

qreal ShopViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return ShopCell::kRowHeight;
}
