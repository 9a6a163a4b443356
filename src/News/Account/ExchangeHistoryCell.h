#pragma once

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

#include <QPointer>
#include <QVariantMap>

// A row of the order history: the item's picture and name, the time, the order state, the order
// number, the reason of a failed order, and the button that shows a completed order's card code.
// A state the client does not know shows no state text and a disabled button, so a reused row never
// keeps an earlier order's state.
class ExchangeHistoryCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 110;

    ExchangeHistoryCell();

    ImageView *imageV() const { return m_imageV; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *timeLabel() const { return m_timeLabel; }
    Label *stateLabel() const { return m_stateLabel; }
    Label *reasonLabel() const { return m_reasonLabel; }
    Label *orderIdLabel() const { return m_orderIdLabel; }
    Button *scanBtn() const { return m_scanBtn; }

    // The order record ("AD_Name", "CreateTime", "OrderID", "State", "Text", "Icon").
    void bindData(const QVariantMap &data);
    QVariantMap data() const { return m_data; }

    // Shows the card-code pop-up of this row's order.
    void scanBtnAction();

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    QVariantMap m_data;
    QPointer<ImageView> m_imageV;
    QPointer<Label> m_nameLabel;
    QPointer<Label> m_timeLabel;
    QPointer<Label> m_stateLabel;
    QPointer<Label> m_reasonLabel;
    QPointer<Label> m_orderIdLabel;
    QPointer<Button> m_scanBtn;
};
