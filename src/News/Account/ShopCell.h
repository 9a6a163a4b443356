#pragma once

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>

// A row of the points shop: the item's name, its price ("%ld积分") and the exchange button. The row
// keeps the item it was bound with, so the button's handler acts on the item the reader saw.
class ShopCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 80;

    using ExchangedHandler = std::function<void(ShopCell *cell)>;

    ShopCell();

    ImageView *imageV() const { return m_imageV; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *costLabel() const { return m_costLabel; }
    Button *exchangeBtn() const { return m_exchangeBtn; }

    ExchangedHandler exchangedHandler() const { return m_exchangedHandler; }
    void setExchangedHandler(ExchangedHandler handler) { m_exchangedHandler = std::move(handler); }

    // The shop item ("ID", "Name", "Point", "Content").
    void bindData(const QVariantMap &item);
    QVariantMap item() const { return m_item; }

    // The exchange button's action: calls the handler with this cell.
    void exchange();

protected:
    void layoutSubviews() override;

private:
    QVariantMap m_item;
    ExchangedHandler m_exchangedHandler;
    QPointer<ImageView> m_imageV;
    QPointer<Label> m_nameLabel;
    QPointer<Label> m_costLabel;
    QPointer<Button> m_exchangeBtn;
};
