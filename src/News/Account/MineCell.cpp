/*
 * Draws a mine-tab row with an icon from the ":/mine" resources at 24 pt and a red count badge
 * laid over the icon's corner. The badge is made on the first bind. bindData() sets the icon,
 * sizes and shows or hides the badge, then lays out. layoutSubviews() keeps the badge pinned to
 * the icon after every layout.
 */
#include "MineCell.h"

#include "Foundation/Json.h"
#include "UI/Label.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kBadgeSide = 18;
// Measured from the icon's top left, 16 pt right and 6 pt up, so the badge overhangs the icon's
// top edge.
constexpr QPoint kBadgeOffset{16, -6};
constexpr int kIconSide = 24;
const QColor kBadgeColor(255, 59, 48);

// The badge: white text on a red shape with corners rounded by 9 pt, clipped to it.
class BadgeLabel : public Label
{
public:
    using Label::Label;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kBadgeSide / 2.0, kBadgeSide / 2.0);
        painter.fillPath(shape, kBadgeColor);
        // The clip keeps the text from drawing outside the rounded shape.
        painter.setClipPath(shape);
        painter.setPen(textColor());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};
} // namespace

MineCell::MineCell(QWidget *parent) : TableViewCell(Style::Default, QStringLiteral("MineCell"), parent) {}

QPixmap MineCell::icon(const QString &imageName)
{
    if (imageName.isEmpty())
        return {};
    return QIcon(QStringLiteral(":/mine/%1.svg").arg(imageName)).pixmap(kIconSide, kIconSide);
}

void MineCell::bindData(const QVariantMap &data)
{
    imageView()->setPixmap(icon(data.value(QStringLiteral("imageName")).toString()));
    if (!m_badgeLabel) {
        // The badge lies over the icon's corner, past the icon's own bounds, so it is a sibling of
        // the icon placed by layoutSubviews().
        m_badgeLabel = new BadgeLabel(contentView());
        m_badgeLabel->resize(kBadgeSide, kBadgeSide);
        m_badgeLabel->setAlignment(Qt::AlignCenter);
        m_badgeLabel->setTextColor(Qt::white);
        m_badgeLabel->setFontSize(13);
    }
    const qint64 count = Json::integer(QJsonValue::fromVariant(data.value(QStringLiteral("badgeValue"))));
    if (count == 0) {
        m_badgeLabel->hide();
    } else {
        const QString text = QString::number(count);
        m_badgeLabel->setText(text);
        // For example, 7 gives 18 pt, 42 gives 26 pt and 128 gives 32 pt; 1000 keeps whatever
        // width the badge last had.
        const int width = text.size() == 1   ? 18
                          : text.size() == 2 ? 26
                          : text.size() == 3 ? 32
                                             : m_badgeLabel->width();
        m_badgeLabel->resize(width, kBadgeSide);
        m_badgeLabel->show();
    }
    layoutSubviews();
}

void MineCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (m_badgeLabel) {
        // Placed after the base layout, because the icon's position is known only then.
        m_badgeLabel->move(imageView()->geometry().topLeft() + kBadgeOffset);
        // Raised so the icon can never cover it.
        m_badgeLabel->raise();
    }
}
