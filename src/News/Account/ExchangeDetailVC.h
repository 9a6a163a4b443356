#pragma once

#include "Common/LineSpacedLabel.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewController.h"
#include "UI/TextField.h"

#include <QPointer>
#include <QVariantMap>

// The exchange form of one shop item: the item (name, price, description) and the game server, account
// and password the points service needs to deliver it; the whole form is the table's header, so the
// table scrolls it. Made by the shop for a signed-in reader, bound with the item before its view loads.
//
// "确认兑换" sends the exchange order with the encrypted "sign" through the session
// (QXUser::placeOrder), which sees it through whether or not the form is still open: the answer's "msg"
// shows for 2 s and a code of 1 refreshes the balance; anything else, and a failure (an order is never
// answered from a stored copy), shows "请求异常,请重试" for 1.5 s and refreshes the balance too. One order
// is in flight at a time: the button is disabled, and a click or Return does nothing, until the order
// and the balance refresh after it have ended. A field holding "&" or "=", which would change the
// order's fields, is refused before anything is sent.
class ExchangeDetailVC : public TableViewController
{
    Q_OBJECT
public:
    static constexpr double kAnswerSeconds = 2;
    static constexpr double kMessageSeconds = 1.5;

    ExchangeDetailVC();

    void bindData(const QVariantMap &data) override;
    QVariantMap data() const { return m_data; }

    QWidget *headerView() const { return m_headerView; }
    ImageView *iconImageV() const { return m_iconImageV; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *costLabel() const { return m_costLabel; }
    LineSpacedLabel *descriptionLabel() const { return m_descriptionLabel; }
    QWidget *userInfoView() const { return m_userInfoView; }
    TextField *serverTextField() const { return m_serverTextField; }
    TextField *usernameTextField() const { return m_usernameTextField; }
    TextField *passwordTextField() const { return m_passwordTextField; }
    Button *confirmButton() const { return m_confirmButton; }

    // Whether an order of the session waits for its answer (or for the balance after it).
    bool isOrdering() const;

    void exchange();
    void tapOnHeaderView();

    int numberOfRowsInSection(TableView *tableView, int section) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantMap m_data;
    QPointer<QWidget> m_headerView;
    QPointer<ImageView> m_iconImageV;
    QPointer<Label> m_nameLabel;
    QPointer<Label> m_costLabel;
    QPointer<LineSpacedLabel> m_descriptionLabel;
    QPointer<QWidget> m_userInfoView;
    QPointer<TextField> m_serverTextField;
    QPointer<TextField> m_usernameTextField;
    QPointer<TextField> m_passwordTextField;
    QPointer<Button> m_confirmButton;
};
