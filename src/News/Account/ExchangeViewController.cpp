/*
 * Shows the points shop: the reader's balance, a link to the order history, and a three-column
 * grid of QB amounts, each priced in points, with one exchange button below the scrolling page.
 * pullToRefresh refreshes the balance and loads the shop list. bindResponseObject replaces the
 * list, setQBBtns builds and places the grid, and resetBtnsStatus enables the affordable amounts
 * and picks one. exchangeAction asks for confirmation, and sendOrder hands the signed order to the
 * shared QXUser session. The session's uid, points and spending signals keep the grid, the balance
 * label and the exchange button in step.
 */
#include "ExchangeViewController.h"

#include "Account/TaskHeader.h"
#include "Common/AAAHUD.h"
#include "Common/PointsClient.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "Common/UIAlertView+BlockExtensions.h"
#include "Common/UIImage+Additional.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ProgressHUD.h"
#include "UI/ScrollView.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace {
// Registered at static initialisation so the storyboard can create this screen by name.
[[maybe_unused]] const bool registeredExchangeViewController = [] {
    Storyboard::registerScreen("Main", "ExchangeViewController", [] { return new ExchangeViewController; });
    return true;
}();

const QString kDataFailure = QStringLiteral("数据异常");
const QString kRequestFailed = QStringLiteral("请求异常,请重试");
const QColor kOrange(255, 59, 0);
const QColor kGreyText(176, 176, 174);
const QColor kBorder(232, 232, 234);
constexpr int kButtonHeight = 40;
constexpr int kTitleFontSize = 15;
constexpr int kTitleInset = 4; // least room beside an amount's name
constexpr int kExchangeBarHeight = 64;

// The grid button's normal look: white with a 1 pt border.
QImage borderedWhite(const QSizeF &size)
{
    // A null image is returned as it is rather than painted on.
    QImage image = Pictures::imageWithColor(Qt::white, size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setPen(QPen(kBorder, 1));
    // The half-pixel inset puts the 1-pixel pen wholly inside the image, so all four edges show.
    painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return image;
}

Label *makeLabel(QWidget *parent, const QRect &frame, const QColor &color, const QString &text = QString())
{
    auto *label = new Label(text, parent);
    label->setGeometry(frame);
    label->setFontSize(14);
    label->setTextColor(color);
    // The grid's labels are made when its view is already on screen: shown explicitly.
    label->show();
    return label;
}
} // namespace

ExchangeViewController::ExchangeViewController() = default;

ExchangeViewController::~ExchangeViewController() = default;

// The page fills the screen: a scroll view covers all but the bottom 64 pixels, and the exchange
// button sits in that bar.
QWidget *ExchangeViewController::loadView()
{
    auto *view = new QWidget;
    const QSize screen = Window::screenSize();
    view->resize(screen);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(240, 239, 245));
    view->setPalette(palette);
    m_scrollView = new ScrollView(view);
    m_exchangeBtn = new Button(Button::Custom, view);
    m_exchangeBtn->setTitle(QStringLiteral("立即兑换"));
    m_exchangeBtn->setTitleColor(Qt::white);
    m_exchangeBtn->setBackgroundColor(kOrange);
    m_exchangeBtn->setCornerRadius(4);
    m_exchangeBtn->setHandler([this] { exchangeAction(); });
    // The scroll view fills the view above the exchange bar.
    struct Layout : QObject
    {
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // On each resize the page's direct children are placed by type. With an 844-high page,
            // the scroll view is 780 high and the button sits at y 790, 44 high and 20 narrower
            // than the page.
            if (event->type() == QEvent::Resize) {
                auto *owner = static_cast<QWidget *>(watched);
                const QList<QWidget *> children = owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                for (QWidget *child : children) {
                    if (qobject_cast<ScrollView *>(child))
                        child->setGeometry(0, 0, owner->width(), owner->height() - kExchangeBarHeight);
                    else if (qobject_cast<Button *>(child))
                        child->setGeometry(10, owner->height() - kExchangeBarHeight + 10, owner->width() - 20,
                                           44);
                }
            }
            // Returning false lets the resize reach the page as usual.
            return false;
        }
    };
    // The filter is parented to the page, so it is destroyed with it.
    view->installEventFilter(new Layout(view));
    // The children are also placed once here, since the filter acts only on a later resize.
    m_scrollView->setGeometry(0, 0, screen.width(), screen.height() - kExchangeBarHeight);
    m_exchangeBtn->setGeometry(10, screen.height() - kExchangeBarHeight + 10, screen.width() - 20, 44);
    return view;
}

void ExchangeViewController::viewDidLoad()
{
    HTTPViewController::viewDidLoad();
    QXUser *user = QXUser::sharedInstance();
    // A new uid or balance re-enables the affordable amounts, redoes the choice and rewrites the
    // balance text.
    connect(user, &QXUser::uidChanged, this, [this] {
        resetBtnsStatus();
        updatePointLabel();
    });
    connect(user, &QXUser::pointsChanged, this, [this] {
        resetBtnsStatus();
        updatePointLabel();
    });
    // The exchange button is off while nothing can be spent (an order runs, or the balance after a
    // change is not known yet).
    const auto followSpending = [this, user] {
        // While signed out the button stays on. exchangeAction still requires canSpend before it
        // asks anything.
        if (m_exchangeBtn)
            m_exchangeBtn->setEnabled(!user->getIsLoged() || user->canSpend());
    };
    followSpending();
    connect(user, &QXUser::canSpendChanged, this, followSpending);

    navigationItem()->setTitleView(TaskHeader::makeTitleView());
    // Screens pushed from here show an empty back title.
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));

    setURLString(Settings::host(Settings::Host::Points) + QStringLiteral("/data.ashx?class=shop"));
    // Both lists are cleared before the first load, so the grid starts from nothing.
    m_list.clear();
    m_QBBtnList.clear();

    const int width = Window::screenSize().width();
    const TaskHeader::Picture picture = TaskHeader::forWidth(width);
    const int pictureHeight = picture.height;
    auto *header = new QWidget;
    // Without a header picture nothing is drawn above the bar, which sits at the picture's height.
    if (!picture.resource.isEmpty()) {
        auto *image = new ImageView(header);
        image->setGeometry(0, 0, width, pictureHeight);
        image->setImage(TaskHeader::pixmap(picture, width));
    }
    auto *bar = new QWidget(header);
    bar->setGeometry(0, pictureHeight, width, 60);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);
    auto *shadow = new QGraphicsDropShadowEffect(bar);
    shadow->setOffset(0, 0.5);
    shadow->setBlurRadius(1);
    shadow->setColor(QColor(211, 211, 211));
    bar->setGraphicsEffect(shadow);
    m_pointLabel = makeLabel(bar, QRect(0, 10, 200, 20), kOrange);
    updatePointLabel();
    makeLabel(bar, QRect(0, 30, 200, 20), QColor(177, 177, 177), QStringLiteral("   兑换比例: 100积分=1QB"));
    auto *history = new Button(Button::Custom, bar);
    history->setGeometry(width - 130, 18, 120, 24);
    history->setBackgroundImage(QIcon(QStringLiteral(":/shop/global_light_orange.svg")));
    history->setBackgroundColor(QColor(250, 143, 13));
    history->setTitle(QStringLiteral("查看我的购买结果"));
    history->setTitleColor(Qt::white);
    QFont font = history->font();
    font.setPixelSize(13);
    history->setFont(font);
    history->setCornerRadius(3);
    history->setHandler([this] { exchangeHistoryAction(); });
    // The header holds the picture plus the 60-high bar; the grid goes right below it.
    m_scrollView->addSubview(header, QRectF(0, 0, width, pictureHeight + 60));

    m_QBView = new QWidget;
    // The grid's container is 100 high only until setQBBtns sizes it to the loaded amounts.
    m_scrollView->addSubview(m_QBView, QRectF(0, pictureHeight + 60, width, 100));

    // The first load also refreshes the balance.
    pullToRefresh();
}

void ExchangeViewController::updatePointLabel()
{
    if (m_pointLabel)
        m_pointLabel->setText(QStringLiteral("   当前积分: %1").arg(QXUser::sharedInstance()->points()));
}

qint64 ExchangeViewController::priceOf(const QVariant &item)
{
    // The price is the item's "Point" field, read through the JSON helpers.
    return Json::integer(QJsonValue::fromVariant(item.toMap().value(QStringLiteral("Point"))));
}

QList<Button *> ExchangeViewController::QBBtnList() const
{
    // Buttons already destroyed are left out, so positions here can differ from m_list's once one
    // is gone.
    QList<Button *> buttons;
    for (const QPointer<Button> &button : m_QBBtnList) {
        if (button)
            buttons << button;
    }
    return buttons;
}

void ExchangeViewController::pullToRefresh()
{
    QXUser::sharedInstance()->updatePoints();
    // The channel goes into the controller's parameters before the shop list is requested.
    parameters().insert(QStringLiteral("channel"), PointsClient::channel());
    QPointer<ExchangeViewController> self(this);
    PointsClient::shopList(
        std::nullopt,
        [self](HTTPTask *, const QJsonValue &answer) {
            if (self)
                self->bindResponseObject(answer);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (self)
                Feedback::showMessageHUD(self, kDataFailure, kFailureSeconds);
        },
        AnswerScope(this));
}

bool ExchangeViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    // An answer is accepted only if PointsClient::listPage can read it as a page.
    return PointsClient::listPage(responseObject).has_value();
}

void ExchangeViewController::bindResponseObject(const QJsonValue &responseObject)
{
    const std::optional<PointsClient::Page> page = PointsClient::listPage(responseObject);
    if (!page)
        return;
    m_list.clear();
    // The old grid is deleted outright, so setQBBtns builds new buttons for the new list.
    for (const QPointer<Button> &button : std::as_const(m_QBBtnList))
        delete button.data();
    m_QBBtnList.clear();
    // Prepending reverses the page: rows A, B, C become the list C, B, A, and the grid and prices
    // follow that order.
    for (const QVariant &item : page->rows)
        m_list.prepend(item);
    setQBBtns();
    setNeedFetchData(false);
}

void ExchangeViewController::setQBBtns()
{
    // Does nothing before viewDidLoad has made the grid's container.
    if (!m_QBView)
        return;
    const int width = Window::screenSize().width();
    // The three columns share the width less 10 on each side and two 8-pixel gaps: on a 390-wide
    // screen each button is 118 wide.
    const qreal buttonWidth = (width - 20 - 16) / 3.0;
    // Buttons are built only when none exist; otherwise the existing ones are just placed again.
    if (m_QBBtnList.isEmpty()) {
        // The three background images are made once and shared by every button.
        const QIcon normal(QPixmap::fromImage(borderedWhite(QSizeF(buttonWidth, kButtonHeight))));
        const QIcon selected(QStringLiteral(":/shop/global_orange.svg"));
        const QIcon disabled(
            QPixmap::fromImage(Pictures::dashesImageWithSize(QSizeF(buttonWidth, kButtonHeight))));
        for (const QVariant &item : std::as_const(m_list)) {
            auto *button = new Button(Button::Custom, m_QBView);
            button->setBackgroundImage(normal, Button::Normal);
            button->setBackgroundImage(selected, Button::Selected);
            button->setBackgroundImage(disabled, Button::Disabled);
            button->setTitleColor(Qt::black, Button::Normal);
            button->setTitleColor(Qt::white, Button::Selected);
            button->setTitleColor(kGreyText, Button::Disabled);
            const QString name =
                Json::string(QJsonValue::fromVariant(item.toMap().value(QStringLiteral("Name"))));
            button->setTitle(name);
            // A long name takes a smaller font rather than being cut.
            button->setFont(Font::fitting(name, buttonWidth - 2 * kTitleInset, kTitleFontSize));
            // The handler holds a QPointer, so a click that reaches a deleted button does nothing.
            QPointer<Button> guard(button);
            button->setHandler([this, guard] {
                if (guard)
                    QBBtnAction(guard);
            });
            button->show();
            m_QBBtnList.append(button);
        }
    }
    // The hint and cost labels are made once and only moved afterwards.
    if (!m_PSLabel)
        m_PSLabel =
            makeLabel(m_QBView, QRect(0, 0, 180, 20), kGreyText, QStringLiteral("   请选择要兑换的QB数值"));
    if (!m_costLabel) {
        m_costLabel = makeLabel(m_QBView, QRect(180, 0, width - 200, 20), kOrange);
        m_costLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    qreal lastBottom = 0;
    for (int i = 0; i < m_QBBtnList.size(); ++i) {
        // Button i sits in column i % 3 and row i / 3, with rows 54 apart. On a 390-wide screen,
        // index 4 goes to (136, 74), so a last button there ends at 114.
        const QRectF frame(10 + (i % 3) * (buttonWidth + 8), 20 + (i / 3) * 54, buttonWidth, kButtonHeight);
        if (m_QBBtnList.at(i))
            m_QBBtnList.at(i)->setGeometry(frame.toRect());
        lastBottom = frame.bottom();
    }
    // With no buttons, the container, the labels and the scroll size keep their earlier values.
    if (!m_QBBtnList.isEmpty()) {
        QRectF frame = m_scrollView->contentFrame(m_QBView);
        // The container grows to 60 below the last row, 174 in that example, and the scroll area
        // ends with it; the labels go 20 below the last row.
        frame.setHeight(lastBottom + 60);
        m_scrollView->setContentFrame(m_QBView, frame);
        m_QBView->resize(int(frame.width()), int(frame.height()));
        m_scrollView->setContentSize(QSizeF(width, frame.bottom()));
        m_PSLabel->move(0, int(lastBottom + 20));
        m_costLabel->move(180, int(lastBottom + 20));
    }
    resetBtnsStatus();
}

void ExchangeViewController::resetBtnsStatus()
{
    const qint64 points = QXUser::sharedInstance()->points();
    for (int i = 0; i < m_QBBtnList.size(); ++i) {
        Button *button = m_QBBtnList.at(i);
        if (!button)
            continue;
        // Every choice is cleared first. A button is on only when its amount costs no more than
        // the balance.
        button->setSelected(false);
        button->setEnabled(i < m_list.size() && priceOf(m_list.at(i)) <= points);
    }
    // The first amount is chosen whenever it is affordable. With 1500 points and prices 1000 and
    // 2000, the first is enabled and chosen and the second is off.
    if (!m_list.isEmpty() && priceOf(m_list.first()) <= points) {
        setSelectedIndex(0);
        return;
    }
    // Nothing is chosen: an earlier choice is not kept for an amount that can no longer be afforded.
    m_selectedIndex = -1;
    if (m_costLabel)
        m_costLabel->setText(QString());
}

void ExchangeViewController::setSelectedIndex(int index)
{
    // An index outside the list changes nothing, not even the cost label.
    if (index < 0 || index >= m_list.size())
        return;
    m_selectedIndex = index;
    if (m_costLabel)
        m_costLabel->setText(QStringLiteral("花费: %1积分   ").arg(priceOf(m_list.at(index))));
    for (int i = 0; i < m_QBBtnList.size(); ++i) {
        Button *button = m_QBBtnList.at(i);
        // The loop stops at the first missing or disabled button, leaving later buttons' selection
        // as resetBtnsStatus set it.
        if (!button || !button->isEnabled())
            break;
        button->setSelected(i == index);
    }
}

void ExchangeViewController::QBBtnAction(Button *button)
{
    for (int i = 0; i < m_QBBtnList.size(); ++i) {
        // The clicked button is matched by pointer to find its index in the list.
        if (m_QBBtnList.at(i) == button) {
            setSelectedIndex(i);
            return;
        }
    }
}

bool ExchangeViewController::isOrdering() const
{
    return QXUser::sharedInstance()->isOrdering();
}

void ExchangeViewController::exchangeAction()
{
    // A second tap while an order runs, or before the balance after the last one is known, asks
    // nothing.
    if (!QXUser::sharedInstance()->canSpend() || m_selectedIndex < 0 || m_selectedIndex >= m_list.size())
        return;
    const QVariantMap item = m_list.at(m_selectedIndex).toMap();
    const qint64 price = priceOf(item);
    // The balance is checked again, since it may have dropped since the grid was last updated.
    if (QXUser::sharedInstance()->points() < price)
        return;
    const QString name = Json::string(QJsonValue::fromVariant(item.value(QStringLiteral("Name"))));
    QPointer<ExchangeViewController> self(this);
    AlertView *alert = Alert::initWithTitle(QStringLiteral("确认支付吗?"),
                                            QStringLiteral("花费%1积分兑换%2").arg(price).arg(name),
                                            [self, item](int index) {
                                                // Index 0 is "确定". Any other answer, or a destroyed
                                                // controller, sends nothing.
                                                if (self && index == 0)
                                                    self->sendOrder(item);
                                            },
                                            QStringLiteral("确定"), {QStringLiteral("取消")});
    // The cancel position holds the payment: Esc answers "取消".
    alert->setDismissButtonIndex(1);
    alert->show();
}

void ExchangeViewController::sendOrder(const QVariantMap &item)
{
    QXUser *user = QXUser::sharedInstance();
    // Checked again, because the session may have started another order while the dialog was open.
    if (!user->canSpend())
        return;
    const qint64 price = priceOf(item);
    const qint64 itemId = Json::integer(QJsonValue::fromVariant(item.value(QStringLiteral("ID"))));
    // The QB order carries no server, account or password, only the item and the uid.
    const PointsClient::Sign sign =
        PointsClient::exchangeSign(QString(), QString(), QString(), itemId, user->uid());
    if (!sign.isValid()) {
        Feedback::showMessageHUD(this, kRequestFailed, kFailureSeconds);
        return;
    }
    // The progress HUD covers the window until the service answers the order; the outcome then shows
    // uncovered while the session refreshes the balance, and the page takes clicks meanwhile (the
    // exchange button stays off, and looks off, until the balance is known). The observed balance
    // redraws the grid.
    QPointer<Window> window = Window::current();
    // The pointer is shared so that hideSpinner, which is made before the HUD exists, reaches the
    // HUD created after placeOrder accepts the order.
    const auto spinner = std::make_shared<QPointer<ProgressHUD>>();
    const auto hideSpinner = [spinner] {
        if (*spinner && !(*spinner)->isHiding())
            (*spinner)->hide(true);
    };
    // When the session refuses the order, no spinner is shown.
    if (!user->placeOrder(sign.text, this, price, hideSpinner))
        return;
    *spinner = AAAHUD::showProgressHUDToView(window);
    // An order that ends without an answer (the reader signed out meanwhile) takes its spinner along.
    const auto connection = std::make_shared<QMetaObject::Connection>();
    // The listener lives with the window when there is one, otherwise with the session. It runs
    // once: the first time ordering ends, it hides the spinner and disconnects itself.
    QObject *context = window ? static_cast<QObject *>(window) : user;
    *connection = connect(user, &QXUser::orderingChanged, context, [hideSpinner, user, connection] {
        if (user->isOrdering())
            return;
        hideSpinner();
        QObject::disconnect(*connection);
    });
}

void ExchangeViewController::exchangeHistoryAction()
{
    // A signed-out reader is sent to sign in instead of to the history.
    if (!QXUser::sharedInstance()->getIsLoged()) {
        QXCommon::presentLoginViewController();
        return;
    }
    NavigationController *navigation = navigationController();
    ViewController *history =
        Storyboard::instantiate(QStringLiteral("Main"), QStringLiteral("ExchangeHistoryViewController"));
    if (!navigation || !history) {
        // Deleting covers the case where only the history screen was made; with a null history
        // this does nothing.
        delete history;
        return;
    }
    navigation->pushViewController(history, true);
}
