#pragma once

#include "Account/QianDaoSuccessAlertView.h"
#include "Common/HTTPTableViewController.h"
#include "UI/Button.h"

#include <QPointer>

class ShopCell;

// The points shop (the 商城 tab, "Main"/"ShopViewController"): one row per item with its name, price
// and exchange button, 10 items a page. The header shows the signed-in user's balance ("当前积分:
// %ld积分", the number in orange) or a login button; it follows the session each time the screen
// comes on screen, and is cleared for a signed-out reader.
//
// Every pull asks the session for the balance (through its single pending retry) and loads the first
// page; a failed first page shows "数据异常" for 1.5 s and keeps the rows. An answer that is not a
// dictionary with a "data" dictionary holding a "list" array changes nothing. A row's exchange button
// opens the exchange form for the item bound into that row, or the login screen for a signed-out
// reader. The bar's right button "兑换QB" opens the QB exchange page, where points buy QB amounts.
class ShopViewController : public HTTPTableViewController
{
    Q_OBJECT
public:
    static constexpr double kFailureSeconds = 1.5;

    ShopViewController();

    RewardTitleLabel *pointslabel() const { return m_pointslabel; }
    Button *loginBtn() const { return m_loginBtn; }

    void login();
    // The exchange button of a row: the exchange form for the row's item, or the login screen.
    void exchangeItem(const QVariantMap &item);
    // Pushes the QB exchange page.
    void showExchangePage();

    void pullToRefresh() override;
    void infiniteScroll() override;
    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override;

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath) override;

    // Shows the balance header as the session is now.
    void viewWillAppear(bool animated) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void updateBalanceHeader();

    QPointer<QWidget> m_header;
    QPointer<RewardTitleLabel> m_pointslabel;
    QPointer<Button> m_loginBtn;
};
