/*
 * Shows one order record as a table row and, for a completed order, opens its card code in a
 * pop-up. bindData copies the record, fills the labels, and maps the numeric State to a status
 * text, an optional failure note and the button's enabled state; it also loads the icon. The row
 * keeps the record for scanBtnAction, which hands it to a KaMiView. prepareForReuse and bindData
 * together reset what a reused row showed before, and layoutSubviews places every part at fixed
 * offsets from the content's width.
 */
#include "ExchangeHistoryCell.h"

#include "Account/KaMiView.h"
#include "Common/JVPopWindow.h"

#include "Foundation/Json.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Window.h"

#include <QJsonValue>

namespace {
Label *makeLabel(QWidget *parent, int pixels, const QColor &color)
{
    auto *label = new Label(parent);
    label->setFontSize(pixels);
    label->setTextColor(color);
    return label;
}

} // namespace

// This reuse identifier matches the one the history list dequeues by.
ExchangeHistoryCell::ExchangeHistoryCell()
    : TableViewCell(Style::Default, QStringLiteral("ExchangeHistoryCell"))
{
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();
    m_imageV = new ImageView(content);
    m_imageV->setBackgroundColor(QColor(220, 220, 220));
    m_imageV->setFadeInDuration(200);
    m_nameLabel = makeLabel(content, 16, QColor(21, 21, 21));
    m_timeLabel = makeLabel(content, 12, QColor(150, 150, 150));
    m_stateLabel = makeLabel(content, 13, QColor(96, 96, 96));
    m_orderIdLabel = makeLabel(content, 13, QColor(96, 96, 96));
    m_reasonLabel = makeLabel(content, 13, QColor(255, 60, 0));
    m_scanBtn = new Button(Button::Custom, content);
    m_scanBtn->setTitle(QStringLiteral("查看卡密"));
    m_scanBtn->setTitleColor(Qt::white);
    m_scanBtn->setTitleColor(QColor(240, 240, 240), Button::Disabled);
    m_scanBtn->setBackgroundColor(QColor(250, 143, 13));
    m_scanBtn->setBackgroundColor(QColor(KaMiView::kDisabledButtonColor), Button::Disabled);
    m_scanBtn->setCornerRadius(4);
    QFont font = m_scanBtn->font();
    font.setPixelSize(13);
    m_scanBtn->setFont(font);
    m_scanBtn->setHandler([this] { scanBtnAction(); });
    // The button stays off until bindData sees a completed order.
    m_scanBtn->setEnabled(false);
}

void ExchangeHistoryCell::bindData(const QVariantMap &data)
{
    m_data = data;
    m_nameLabel->setText(Json::string(data, QStringLiteral("AD_Name")));
    m_timeLabel->setText(Json::string(data, QStringLiteral("CreateTime")));
    m_orderIdLabel->setText(QStringLiteral("订单号: %1").arg(Json::string(data, QStringLiteral("OrderID"))));
    // State 2 is completed, 1 is processing and -1 is failed. Any other value leaves the state
    // text and note empty and the button off.
    const qint64 state = Json::integer(QJsonValue::fromVariant(data.value(QStringLiteral("State"))));
    QString stateText;
    QString reason;
    bool canScan = false;
    switch (state) {
    case 2:
        stateText = QStringLiteral("订单状态: 已完成");
        canScan = true;
        break;
    case 1:
        stateText = QStringLiteral("订单状态: 处理中");
        break;
    case -1: {
        stateText = QStringLiteral("订单状态: 失败");
        const QVariant reasonValue = data.value(QStringLiteral("Text"));
        // The note shows only when "Text" holds a string; a null or numeric value leaves it empty.
        if (reasonValue.typeId() == QMetaType::QString)
            reason = QStringLiteral("备注: %1").arg(reasonValue.toString());
        break;
    }
    default:
        break;
    }
    m_stateLabel->setText(stateText);
    m_reasonLabel->setText(reason);
    m_scanBtn->setEnabled(canScan);
    m_imageV->setImageWithURL(Json::string(data, QStringLiteral("Icon")));
}

void ExchangeHistoryCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // The old picture is cleared so it does not show while the next row's icon loads.
    m_imageV->setImage(QPixmap());
    m_reasonLabel->setText(QString());
}

void ExchangeHistoryCell::scanBtnAction()
{
    JVPopWindow *window = JVPopWindow::sharedWindow();
    window->show();
    auto *card = new KaMiView(window);
    card->bindData(m_data);
    const QSize screen = Window::screenSize();
    // The card is centred on the screen: a 300×200 card on a 390×844 screen goes to (45, 322).
    card->move((screen.width() - card->width()) / 2, (screen.height() - card->height()) / 2);
    card->show();
    card->raise();
}

void ExchangeHistoryCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int width = contentView()->width();
    m_imageV->setGeometry(12, 15, 50, 50);
    const int left = 74;
    const int textWidth = width - left - 12;
    // The name and state leave 90 pixels at the right for the 80-wide button and its gap.
    m_nameLabel->setGeometry(left, 10, textWidth - 90, 22);
    m_timeLabel->setGeometry(left, 34, textWidth, 18);
    m_stateLabel->setGeometry(left, 54, textWidth - 90, 18);
    m_orderIdLabel->setGeometry(left, 74, textWidth, 18);
    m_reasonLabel->setGeometry(left, 90, textWidth, 18);
    m_scanBtn->setGeometry(width - 12 - 80, 12, 80, 28);
}
