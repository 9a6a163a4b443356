/*
 * Builds a points-shop row: a grey picture square, the item's name and price, and a round red
 * exchange button. bindData keeps the whole item map, and a tap on the button hands the cell to
 * the handler the owning screen set, so the handler reads the item that was bound. layoutSubviews
 * places the parts against the content width each time the row is laid out.
 */
#include "ShopCell.h"

#include "Foundation/Json.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

#include <QJsonValue>

namespace {
constexpr qreal kButtonWidth = 65;
constexpr qreal kButtonHeight = 25;
} // namespace

ShopCell::ShopCell() : TableViewCell(Style::Default, QStringLiteral("ShopCell"))
{
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();
    m_imageV = new ImageView(content);
    m_imageV->setBackgroundColor(QColor(230, 230, 230));
    m_nameLabel = new Label(content);
    m_nameLabel->setFontSize(16);
    m_nameLabel->setTextColor(QColor(21, 21, 21));
    m_costLabel = new Label(content);
    m_costLabel->setFontSize(14);
    m_costLabel->setTextColor(QColor(96, 96, 96));
    m_exchangeBtn = new Button(Button::Custom, content);
    m_exchangeBtn->setTitle(QStringLiteral("兑换"));
    m_exchangeBtn->setTitleColor(Qt::white);
    // Half the 25 pt height (12.5) gives the button fully rounded ends.
    m_exchangeBtn->setCornerRadius(kButtonHeight / 2);
    const QIcon red(QStringLiteral(":/shop/global_red.svg"));
    // The same picture for the normal and highlighted states, so a press does not change the
    // button's look.
    m_exchangeBtn->setBackgroundImage(red, Button::Normal);
    m_exchangeBtn->setBackgroundImage(red, Button::Highlighted);
    QFont font = m_exchangeBtn->font();
    font.setPixelSize(14);
    m_exchangeBtn->setFont(font);
    m_exchangeBtn->setHandler([this] { exchange(); });
}

void ShopCell::bindData(const QVariantMap &item)
{
    m_item = item;
    m_nameLabel->setText(Json::string(QJsonValue::fromVariant(item.value(QStringLiteral("Name")))));
    // The price reads the item's "Point" as a whole number; 300 shows as "300积分".
    m_costLabel->setText(QStringLiteral("%1积分").arg(
        Json::integer(QJsonValue::fromVariant(item.value(QStringLiteral("Point"))))));
}

void ShopCell::exchange()
{
    // With no handler set, a tap does nothing.
    if (m_exchangedHandler)
        m_exchangedHandler(this);
}

void ShopCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const qreal width = contentView()->width();
    const qreal height = contentView()->height();
    m_imageV->setGeometry(10, 10, 60, 60);
    // Text width is the content width less the 80 pt left edge, the 65 pt button and a 20 pt gap;
    // at 375 pt that is 210.
    m_nameLabel->setGeometry(80, 14, int(width - 80 - kButtonWidth - 20), 24);
    m_costLabel->setGeometry(80, 44, int(width - 80 - kButtonWidth - 20), 20);
    // The button sits 12 pt from the right edge and is centred vertically; in an 80 pt row its top
    // is at (80 - 25) / 2 = 27.
    m_exchangeBtn->setGeometry(int(width - kButtonWidth - 12), int((height - kButtonHeight) / 2),
                               int(kButtonWidth), int(kButtonHeight));
}
