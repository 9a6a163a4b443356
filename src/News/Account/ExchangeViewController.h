#pragma once

#include "Common/HTTPViewController.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"

#include <QList>
#include <QPointer>
#include <QVariantList>

// The QB exchange page ("Main"/"ExchangeViewController"): the balance and the rate (100 points = 1 QB),
// a grid of QB amounts (the shop items, in the reverse order of the answer, three a row) of which only
// the affordable ones can be chosen, the price of the chosen amount and the exchange button. The
// confirmation "确认支付吗?" sends the exchange order with empty game-account fields; a code of 1 takes
// the price off the session's balance at once. The grid follows every change of the session's user and
// balance. "查看我的购买结果" opens the order history, or the login screen for a signed-out reader.
//
// The chosen amount is cleared whenever it is not chosen again, and the exchange checks the index
// against the list it has, so a shorter new list is never read past its end. The order goes through
// the session (QXUser::placeOrder), which sees it through whether or not the page is still open; one
// order is in flight at a time (a tap on the exchange button meanwhile does nothing), and a failed
// order reaches the failure message (never a stored answer) and a balance refresh.
class ExchangeViewController : public HTTPViewController
{
    Q_OBJECT
public:
    static constexpr double kFailureSeconds = 1.5;
    static constexpr double kAnswerSeconds = 2;

    ExchangeViewController();
    ~ExchangeViewController() override;

    ScrollView *scrollView() const { return m_scrollView; }
    Button *exchangeBtn() const { return m_exchangeBtn; }
    // The items, cheapest first when the service lists them from the most expensive.
    const QVariantList &list() const { return m_list; }
    QList<Button *> QBBtnList() const;
    QWidget *QBView() const { return m_QBView; }
    Label *PSLabel() const { return m_PSLabel; }
    Label *costLabel() const { return m_costLabel; }
    Label *pointLabel() const { return m_pointLabel; }
    // The chosen item's index in list(), -1 when none is chosen.
    int selectedIndex() const { return m_selectedIndex; }
    bool isOrdering() const;

    void pullToRefresh();
    void bindResponseObject(const QJsonValue &responseObject) override;
    bool acceptsResponseObject(const QJsonValue &responseObject) const override;
    void setQBBtns();
    void resetBtnsStatus();
    void setSelectedIndex(int index);
    void QBBtnAction(Button *button);
    void exchangeAction();
    void exchangeHistoryAction();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    static qint64 priceOf(const QVariant &item);
    void updatePointLabel();
    void sendOrder(const QVariantMap &item);

    QVariantList m_list;
    QList<QPointer<Button>> m_QBBtnList;
    int m_selectedIndex = -1;
    QPointer<ScrollView> m_scrollView;
    QPointer<Button> m_exchangeBtn;
    QPointer<QWidget> m_QBView;
    QPointer<Label> m_PSLabel;
    QPointer<Label> m_costLabel;
    QPointer<Label> m_pointLabel;
};
