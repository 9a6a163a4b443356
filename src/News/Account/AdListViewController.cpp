/*
 * Implements the earn-points screen. The constructor wires the loader's list and set-up signals to
 * the table and the pull-to-refresh header. viewDidLoad builds the header, follows the session's
 * uid, token and points, and either starts a refresh or shows the login prompt. The data source
 * maps each section to one of the four lists from list(). Row taps look up their task only when
 * tapped.
 */
#include "AdListViewController.h"

#include "Account/MoPanCell.h"
#include "Account/TaskHeader.h"
#include "Account/TaskView.h"
#include "Account/WAPSCell.h"
#include "Account/YouMiCell.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/JVPopWindow.h"
#include "Common/Log.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Settings.h"
#include "UI/ImageView.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QApplication>

namespace {
// Runs during static initialization so the "Main" storyboard can make this screen by name; the
// bool exists only to give the lambda a place to run.
[[maybe_unused]] const bool registeredAdListViewController = [] {
    Storyboard::registerScreen("Main", "AdListViewController", [] { return new AdListViewController; });
    return true;
}();

const QString kLoginPrompt = QStringLiteral("您还没有登录,点击登录！");
const QColor kBarColor(58, 46, 110);
const QColor kButtonColor(40, 32, 73);

// The numbers match the order of list(), so a section number indexes its list directly.
enum Section { WAPSSection = 0, YouMiSection = 1, MoPanSection = 2, DomobSection = 3, SectionCount = 4 };

Button *makeBarButton(QWidget *bar, int x, int width, const QString &icon, const QString &title)
{
    auto *button = new Button(Button::Custom, bar);
    button->setGeometry(x, 0, width, AdListViewController::kBarHeight);
    button->setBackgroundColor(kButtonColor);
    QFont font = button->font();
    font.setPixelSize(13);
    button->setFont(font);
    button->setTitleColor(Qt::white);
    button->setTitle(title);
    // The icons at their drawn size of 18 pt.
    const QIcon image(QIcon(icon).pixmap(QSize(18, 18), qApp->devicePixelRatio()));
    // The same picture is given for the pressed state, so the icon does not change while the
    // button is held.
    button->setImage(image, Button::Normal);
    button->setImage(image, Button::Highlighted);
    button->setContentLeftInset(10);
    return button;
}
} // namespace

AdListViewController::AdListViewController()
    : TableViewController(TableView::Style::Plain), m_loader(new OfferWallLoader(this))
{
    // Lists may change before the view exists; the reload is skipped until then.
    connect(m_loader, &OfferWallLoader::listsChanged, this, [this] {
        if (isViewLoaded())
            tableView()->reloadData();
    });
    // The set-up ending stops the header's spinner. The header may be missing, so it is checked
    // before use.
    connect(m_loader, &OfferWallLoader::setUpFinished, this, [this] {
        if (!isViewLoaded())
            return;
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(tableView()))
            header->stopAnimating();
    });
}

void AdListViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    navigationItem()->setTitleView(TaskHeader::makeTitleView());

    TableView *table = tableView();
    table->setTableFooterView(new QWidget);

    QXUser *user = QXUser::sharedInstance();
    // uidChanged handles both sign-in and sign-out. It decides from the session's state, not from
    // the signal that fired.
    connect(user, &QXUser::uidChanged, this, &AdListViewController::uidChanged);
    // The restored reader's token may come while the screen is open.
    connect(user, &QXUser::tokenChanged, this, &AdListViewController::uidChanged);
    connect(user, &QXUser::pointsChanged, this, &AdListViewController::updatePointsTitle);

    makeHeader();

    QPointer<AdListViewController> self(this);
    // The table keeps the handler, so it first checks that the screen still exists before loading.
    PullToRefresh::addPullToRefreshWithActionHandler(table, [self] {
        if (self)
            self->pullToRefresh();
    });
    // Triggering the header runs the handler above, so a signed-in user gets a load at once.
    if (user->getIsLoged())
        PullToRefresh::triggerPullToRefresh(table);
    else
        showLoginPrompt();
}

void AdListViewController::makeHeader()
{
    const int width = Window::screenSize().width();
    // Widths without a picture of their own take the nearest one, scaled to the width.
    const TaskHeader::Picture picture = TaskHeader::nearestForWidth(width);
    const int pictureHeight = picture.height;
    auto *header = new QWidget;
    header->resize(width, pictureHeight + kBarHeight);
    auto *image = new ImageView(header);
    image->setObjectName(QStringLiteral("headerPicture"));
    image->setGeometry(0, 0, width, pictureHeight);
    image->setImage(TaskHeader::pixmap(picture, width));
    auto *bar = new QWidget(header);
    bar->setGeometry(0, pictureHeight, width, kBarHeight);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, kBarColor);
    bar->setPalette(palette);
    // For a width of 320, each button is (319)/2 = 159 wide. The help button starts at 320 − 159 =
    // 161, leaving a 2-pt strip of bar color between them. At 375, the buttons are 187 wide with a
    // 1-pt gap.
    const int buttonWidth = (width - 1) / 2;
    m_pointsBtn = makeBarButton(bar, 0, buttonWidth, QStringLiteral(":/shop/item_jifen.svg"), QString());
    // The title is set as soon as the button exists; later balances arrive through pointsChanged.
    updatePointsTitle();
    m_helpBtn = makeBarButton(bar, width - buttonWidth, buttonWidth, QStringLiteral(":/shop/item_help.svg"),
                              QStringLiteral("积分的获取与消费"));
    m_helpBtn->setHandler([this] { helpAction(); });
    tableView()->setTableHeaderView(header);
    m_header = header;
}

void AdListViewController::viewDidLayoutSubviews()
{
    TableViewController::viewDidLayoutSubviews();
    // The inset is zeroed on every layout, and willDisplayCell does the same per cell, so
    // separators run edge to edge.
    tableView()->setSeparatorInset(EdgeInsets{});
}

void AdListViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    cell->setSeparatorInset(EdgeInsets{});
    cell->setLayoutMargins(EdgeInsets{});
}

QList<QVariantList> AdListViewController::list() const
{
    // YouMi and Domob get empty lists, so their sections always have zero rows.
    return {m_loader->wapsList(), QVariantList(), m_loader->mopanList(), QVariantList()};
}

void AdListViewController::pullToRefresh()
{
    m_loader->pullToRefresh();
}

void AdListViewController::helpAction()
{
    QXCommon::presentWebViewControllerWithURL(Settings::host(Settings::Host::Web) +
                                              QStringLiteral("/topic/about_mabout/"));
}

void AdListViewController::getCustomDataWithArray(const QJsonArray &array)
{
    m_loader->takeWAPS(array);
}

void AdListViewController::getCustomDataFaile(const QString &error)
{
    DebugLog::line(lcCommon(), QStringLiteral("获取数据失败 %1").arg(error));
}

void AdListViewController::isLoading(bool) {}

void AdListViewController::getCustomDataWithJson(const QJsonValue &) {}

void AdListViewController::loginAction()
{
    QXCommon::presentLoginViewController();
}

void AdListViewController::showLoginPrompt()
{
    ScreenCover::showEmptyWithAction(this, &AdListViewController::loginAction, kLoginPrompt);
    // Scrolling stays off while the prompt covers the table; only uidChanged turns it back on.
    tableView()->setScrollEnabled(false);
}

void AdListViewController::uidChanged()
{
    QXUser *user = QXUser::sharedInstance();
    // A session marked signed in but without a uid is treated as signed out.
    if (!user->getIsLoged() || user->uid().isEmpty()) {
        // The lists stay under the prompt: the same user signing in again sees them at once.
        showLoginPrompt();
        return;
    }
    // Another user's tasks are never listed (nor tappable) for this one; answers still on their way
    // for the former user are dropped.
    if (user->uid() != m_loader->uid())
        m_loader->reset();
    ScreenCover::hideEmptyView(this);
    tableView()->setScrollEnabled(true);
    PullToRefresh::triggerPullToRefresh(tableView());
}

void AdListViewController::updatePointsTitle()
{
    if (m_pointsBtn)
        m_pointsBtn->setTitle(QStringLiteral(" 我的积分: %1").arg(QXUser::sharedInstance()->points()));
}

void AdListViewController::showTask(const QVariantMap &item, int adSource)
{
    // One card and one window are shared by every task. bindData replaces the card's earlier task
    // before showing it. The card is centered on the screen: a 280×300 card on a 320×568 screen
    // lands at (20, 134).
    JVPopWindow *window = JVPopWindow::sharedWindow();
    TaskView *card = TaskView::sharedInstance();
    card->bindData(item, adSource);
    window->show();
    card->setParent(window);
    const QSize screen = Window::screenSize();
    card->move((screen.width() - card->width()) / 2, (screen.height() - card->height()) / 2);
    card->show();
    card->raise();
}

int AdListViewController::numberOfSections(TableView *)
{
    return SectionCount;
}

int AdListViewController::numberOfRowsInSection(TableView *, int section)
{
    // value() gives an empty list for any section outside the four, so such a section has no rows.
    return int(list().value(section).size());
}

qreal AdListViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return OfferWallCell::kRowHeight;
}

void AdListViewController::attachTap(OfferWallCell *cell, int section, int row)
{
    QPointer<AdListViewController> self(this);
    // The entry is read when the button is tapped, from the list as it is then.
    cell->setTapHandler([self, section, row](OfferWallCell *) {
        if (!self)
            return;
        const QVariantList entries = self->list().value(section);
        if (row < entries.size())
            self->showTask(entries.at(row).toMap(),
                           section == WAPSSection ? TaskView::WAPS : TaskView::MoPan);
    });
}

TableViewCell *AdListViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const int row = indexPath.row;
    switch (indexPath.section) {
    case WAPSSection: {
        auto *cell = qobject_cast<WAPSCell *>(tableView->dequeueReusableCell(QStringLiteral("WAPSCell")));
        if (!cell)
            cell = new WAPSCell;
        // value(row) gives an empty map for a row past the list's end, so the cell is bound to
        // nothing rather than failing.
        cell->bindData(m_loader->wapsList().value(row).toMap());
        attachTap(cell, WAPSSection, row);
        return cell;
    }
    case YouMiSection: {
        auto *cell = qobject_cast<YouMiCell *>(tableView->dequeueReusableCell(QStringLiteral("YouMiCell")));
        if (!cell)
            cell = new YouMiCell;
        // A reused YouMi cell is left with no tap handler, so it cannot show an earlier task.
        cell->setTapHandler({});
        return cell;
    }
    case MoPanSection: {
        auto *cell = qobject_cast<MoPanCell *>(tableView->dequeueReusableCell(QStringLiteral("MoPanCell")));
        if (!cell)
            cell = new MoPanCell;
        cell->bindData(m_loader->mopanList().value(row).toMap());
        attachTap(cell, MoPanSection, row);
        return cell;
    }
    default: {
        // Domob and any unknown section get plain cells under separate identifiers, so the two
        // kinds never share reused cells.
        const QString identifier =
            indexPath.section == DomobSection ? QStringLiteral("DomobCell") : QStringLiteral("DefaultCell");
        TableViewCell *cell = tableView->dequeueReusableCell(identifier);
        return cell ? cell : new TableViewCell(TableViewCell::Style::Default, identifier);
    }
    }
}
