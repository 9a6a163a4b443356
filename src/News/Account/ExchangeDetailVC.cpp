/*
 * Builds the exchange form for one shop item as the header of a table with no rows, and sends the
 * item's order through the shared QXUser session. bindData must run before the view loads, because
 * viewDidLoad reads the name, price, description and ID from the stored map. exchange() first
 * checks that spending is allowed and that all three fields are filled. It then builds the signed
 * order text with PointsClient::exchangeSign and hands it to QXUser::placeOrder. The confirm
 * button follows QXUser's canSpend state, and the fields are emptied when the session's uid
 * becomes empty.
 */
#include "ExchangeDetailVC.h"

#include "Common/LineSpacedLabel.h"
#include "Common/PointsClient.h"
#include "Common/QXUser.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/Json.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QEvent>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>

namespace {
const QString kIncomplete = QStringLiteral("请把账号信息填写完整");
const QString kRequestFailed = QStringLiteral("请求异常,请重试");
const QString kBadField = QStringLiteral("账号信息不能包含“&”或“=”");
const QColor kLightGrey(220, 220, 220);

QFont pixelFont(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Each field spans the given width less 14 on each side and is 40 high; callers space the fields
// 55 apart.
TextField *makeField(QWidget *parent, const QString &placeholder, int y, int width)
{
    auto *field = new TextField(parent);
    field->setGeometry(14, y, width - 28, 40);
    field->setPlaceholderText(placeholder);
    field->setFontSize(15);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(246,246,246); border: 1px solid "
                                        "rgb(200,200,200); border-radius: 5px; padding: 0 6px; }"));
    return field;
}

// The y is truncated to whole pixels, so 87.5 draws at 87.
QWidget *makeLine(QWidget *parent, qreal y, int width)
{
    auto *line = new QWidget(parent);
    line->setGeometry(0, int(y), width, 1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kLightGrey);
    line->setPalette(palette);
    return line;
}
} // namespace

ExchangeDetailVC::ExchangeDetailVC() : TableViewController(TableView::Style::Plain)
{
    setTitle(QStringLiteral("兑换"));
}

void ExchangeDetailVC::bindData(const QVariantMap &data)
{
    m_data = data;
}

// There are no rows: the whole form lives in the table header, which is set at the end of
// viewDidLoad.
int ExchangeDetailVC::numberOfRowsInSection(TableView *, int)
{
    return 0;
}

void ExchangeDetailVC::viewDidLoad()
{
    TableViewController::viewDidLoad();
    TableView *table = tableView();
    table->setTableFooterView(new QWidget);
    const int width = Window::screenSize().width();
    const QFont base = view()->font();

    auto *header = new QWidget;
    // This is a first height only; the header is resized to the form's real bottom once all parts
    // are placed.
    header->resize(width, view()->height());
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    header->setPalette(palette);
    // This lets presses on the header reach eventFilter, which clears the focus.
    header->installEventFilter(this);
    m_headerView = header;

    m_iconImageV = new ImageView(header);
    m_iconImageV->setGeometry(11, 14, 58, 58);
    m_iconImageV->setBackgroundColor(kLightGrey);

    // Reads a field of the bound item as a JSON value for the Json helpers.
    const auto value = [this](const char *key) {
        return QJsonValue::fromVariant(m_data.value(QLatin1String(key)));
    };
    m_nameLabel = new Label(Json::string(value("Name")), header);
    m_nameLabel->setGeometry(77, 14, width - 87, 28);
    m_nameLabel->setFontSize(18, QFont::Bold);
    m_nameLabel->setTextColor(QColor(21, 21, 21));

    m_costLabel = new Label(QStringLiteral("兑换价格: %1积分").arg(Json::integer(value("Point"))), header);
    m_costLabel->setGeometry(77, 45, width - 87, 28);
    m_costLabel->setFontSize(15);
    m_costLabel->setTextColor(QColor(255, 60, 0));

    makeLine(header, 87.5, width);

    auto *heading = new Label(QStringLiteral("兑换说明:"), header);
    heading->setGeometry(11, 99, width - 22, 20);
    heading->setFontSize(18, QFont::Bold);
    heading->setTextColor(QColor(8, 111, 222));

    m_descriptionLabel = new LineSpacedLabel(header);
    m_descriptionLabel->setTextFont(pixelFont(base, 15));
    m_descriptionLabel->setTextColor(QColor(96, 96, 96));
    m_descriptionLabel->setLineSpacing(5);
    m_descriptionLabel->setText(Json::string(value("Content")));
    // The description takes its measured height at the form's width less 22, at least 20. A
    // measured 63.2 rounds up to 64, so the description ends at 129 + 64 = 193.
    const qreal descriptionHeight =
        std::max<qreal>(20, m_descriptionLabel->sizeThatFits(width - 22).height());
    m_descriptionLabel->setGeometry(11, 129, width - 22, int(std::ceil(descriptionHeight)));
    const qreal descriptionBottom = 129 + std::ceil(descriptionHeight);

    makeLine(header, descriptionBottom + 19.5, width);

    m_userInfoView = new QWidget(header);
    // The account part starts just below the second line. With that 193 it sits at 213 and is 243
    // high, which holds three fields at 20, 75 and 130 and the 43-high button at 185.
    m_userInfoView->setGeometry(0, int(descriptionBottom + 20), width, 243);
    m_serverTextField = makeField(m_userInfoView, QStringLiteral("请输入游戏大区"), 20, width);
    m_usernameTextField = makeField(m_userInfoView, QStringLiteral("请输入游戏账号"), 75, width);
    m_passwordTextField = makeField(m_userInfoView, QStringLiteral("请输入游戏密码"), 130, width);
    m_passwordTextField->setSecureTextEntry(true);
    // Return goes on to the next field, and in the last one sends the order as the button does.
    connect(m_serverTextField, &TextField::returnPressed, m_usernameTextField,
            [this] { m_usernameTextField->setFocus(Qt::TabFocusReason); });
    // Each of these Return connections uses its target field or the form as context, so it ends
    // when that object is destroyed.
    connect(m_usernameTextField, &TextField::returnPressed, m_passwordTextField,
            [this] { m_passwordTextField->setFocus(Qt::TabFocusReason); });
    connect(m_passwordTextField, &TextField::returnPressed, this, [this] { exchange(); });

    m_confirmButton = new Button(Button::Custom, m_userInfoView);
    m_confirmButton->setGeometry(14, 185, width - 28, 43);
    m_confirmButton->setCornerRadius(21.5);
    const QIcon red(QStringLiteral(":/shop/global_red.svg"));
    m_confirmButton->setBackgroundImage(red, Button::Normal);
    m_confirmButton->setBackgroundImage(red, Button::Highlighted);
    m_confirmButton->setTitle(QStringLiteral("确认兑换"));
    m_confirmButton->setTitleColor(Qt::white);
    m_confirmButton->setFont(pixelFont(base, 18, true));
    m_confirmButton->setHandler([this] { exchange(); });
    // The button is off while nothing can be spent: signed out, an order of the session runs, or
    // the balance after a change is not known yet.
    QXUser *user = QXUser::sharedInstance();
    const auto followSpending = [this, user] {
        // The button is checked through its QPointer, because the session's signal can arrive
        // after the button is gone.
        if (m_confirmButton)
            m_confirmButton->setEnabled(user->canSpend());
    };
    followSpending();
    connect(user, &QXUser::canSpendChanged, this, followSpending);
    // The game account and password typed here are the reader's: they go at sign-out.
    connect(user, &QXUser::uidChanged, this, [this, user] {
        // Only a sign-out (empty uid) clears the fields; a change to another signed-in uid keeps
        // them.
        if (!user->uid().isEmpty())
            return;
        for (TextField *field :
             {m_serverTextField.data(), m_usernameTextField.data(), m_passwordTextField.data()})
            if (field)
                field->clear();
    });

    // The header ends where the account part ends, e.g. 213 + 243 = 456, so the table scrolls
    // exactly over the form.
    header->resize(width, m_userInfoView->geometry().y() + m_userInfoView->height());
    table->setTableHeaderView(header);
}

bool ExchangeDetailVC::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the form outside the fields puts the keyboard away.
    if (watched == m_headerView && event->type() == QEvent::MouseButtonPress)
        tapOnHeaderView();
    // The press is never consumed, so the fields and the button still receive it.
    return TableViewController::eventFilter(watched, event);
}

void ExchangeDetailVC::tapOnHeaderView()
{
    // Clearing focus from whichever child holds it puts the on-screen keyboard away.
    if (QWidget *focused = view()->focusWidget())
        focused->clearFocus();
}

bool ExchangeDetailVC::isOrdering() const
{
    return QXUser::sharedInstance()->isOrdering();
}

// Does nothing before the view has loaded, since m_serverTextField is null until then. Otherwise
// it validates the three fields, signs the order and passes it to the session.
void ExchangeDetailVC::exchange()
{
    // A second click or Return while an order runs, before the balance after it is known, or after
    // sign-out, sends nothing.
    if (!QXUser::sharedInstance()->canSpend() || !m_serverTextField)
        return;
    const QString server = m_serverTextField->text();
    const QString account = m_usernameTextField->text();
    const QString password = m_passwordTextField->text();
    if (server.isEmpty() || account.isEmpty() || password.isEmpty()) {
        Feedback::showMessageHUD(this, kIncomplete, kMessageSeconds);
        return;
    }
    // The keyboard goes away before the order is sent.
    tapOnHeaderView();
    const qint64 itemId = Json::integer(QJsonValue::fromVariant(m_data.value(QStringLiteral("ID"))));
    const PointsClient::Sign sign =
        PointsClient::exchangeSign(server, account, password, itemId, QXUser::sharedInstance()->uid());
    if (!sign.isValid()) {
        // A field holding "&" or "=" gets its own message; any other signing failure shows the
        // general request error.
        Feedback::showMessageHUD(this,
                                 sign.error == PointsClient::SignError::BadField ? kBadField : kRequestFailed,
                                 kMessageSeconds);
        return;
    }
    // The session sees the order through, also when the reader leaves the form before its answer.
    QXUser::sharedInstance()->placeOrder(sign.text, this, 0);
}
