/*
 * Builds, fills and lays out one quoted-floor row, and measures its height the same way the row
 * draws it. Heights come from textHeight, which lays text out in a throwaway Label using textFont,
 * so the measured and the drawn text wrap alike. bindData stores the floor, sets the labels and
 * reruns layoutSubviews. The tap closure reads m_data and m_index only when a tap happens, so it
 * reports the latest binding.
 */
#include "CommentReplyCell.h"

#include "Articles/NewsCell.h"
#include "Common/TapGestureRecognizer.h"
#include "Common/UILabel+StringFrame.h"
#include "UI/Label.h"
#include "UI/Window.h"

#include <QJsonValue>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {

const QColor kNameColor(40, 32, 73);
const QColor kContentColor(51, 51, 51);
constexpr int kReplyFontSize = 17;

// The name's top (11) plus its first height (16) plus a gap of 9 gives 36.
constexpr int kContentTop = 11 + 16 + 9;
} // namespace

CommentReplyCell::CommentReplyCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();

    m_nickLabel = new Label(content);
    m_nickLabel->setFontSize(15);
    m_nickLabel->setTextColor(kNameColor);
    m_nickLabel->setGeometry(10, 11, 240, 16);

    m_storeyLabel = new Label(content);
    m_storeyLabel->setFontSize(12);
    m_storeyLabel->setTextColor(QColor(127, 127, 127));
    m_storeyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_contentLabel = new Label(content);
    m_contentLabel->setFontSize(kReplyFontSize);
    m_contentLabel->setTextColor(kContentColor);
    m_contentLabel->setNumberOfLines(0);

    // The closure reaches the cell through a QPointer, so a tap after the cell is gone does
    // nothing; a tap with no bound handler is ignored.
    QPointer<CommentReplyCell> self = this;
    new TapGestureRecognizer(this, [self](TapGestureRecognizer *) {
        if (self && self->m_tapHandler)
            self->m_tapHandler(self->m_data.value(QStringLiteral("id")), self->m_index);
    });
    // Places the labels once while they are still empty, so a cell shown before bindData is
    // already laid out.
    layoutSubviews();
}

qreal CommentReplyCell::textHeight(const QString &text, qreal width)
{
    Label label;
    label.setFont(textFont());
    label.setNumberOfLines(0);
    label.setText(text);
    // The height bound is int max, so the full wrapped height comes back however long the text is.
    return Text::boundingRectWithSize(&label, QSizeF(width, std::numeric_limits<int>::max())).height();
}

QFont CommentReplyCell::textFont()
{
    // As a label resolves it, so that the measure and the label's own layout share one font.
    Label label;
    label.setFontSize(kReplyFontSize);
    return label.font();
}

qreal CommentReplyCell::cellHeightWithData(const QVariantMap &data)
{
    // Wraps at the same screen width - 42 that layoutSubviews gives the content label. Example: a
    // 375-wide screen wraps at 333, and a body 40 tall gives a row of 90.
    return textHeight(NewsCell::text(data, QStringLiteral("body")), Window::screenSize().width() - 42) + 50;
}

void CommentReplyCell::bindData(const QVariantMap &data, int index)
{
    m_data = data;
    m_nickLabel->setText(NewsCell::text(data, QStringLiteral("author")));
    m_contentLabel->setText(NewsCell::text(data, QStringLiteral("body")));
    // The floor number shown and reported counts from 1: row 0 is floor 1.
    m_index = index + 1;
    m_storeyLabel->setText(QString::number(m_index));
    // A missing or wrongly typed "tapHandler" gives an empty function, which the tap closure
    // skips.
    m_tapHandler = data.value(QStringLiteral("tapHandler")).value<CommentTapHandler>();
    layoutSubviews();
}

void CommentReplyCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // Does nothing until the constructor has made the labels.
    if (!m_nickLabel)
        return;
    // The name as wide as its text (at most 240), 20 tall.
    const qreal nameWidth =
        m_nickLabel->text().isEmpty() ? 0 : Text::boundingRectWithSize(m_nickLabel, QSizeF(240, 20)).width();
    m_nickLabel->setGeometry(10, 11, int(std::ceil(nameWidth)), 20);
    // The floor number sits 50 from the right edge, 40 wide, 5 above the name and as tall as the
    // name.
    m_storeyLabel->setGeometry(width() - 50, m_nickLabel->y() - 5, 40, m_nickLabel->height());
    const int contentWidth = Window::screenSize().width() - 42;
    const qreal contentHeight =
        Text::boundingRectWithSize(m_contentLabel, QSizeF(contentWidth, std::numeric_limits<int>::max()))
            .height();
    // The content stays where the name's first layout (16 tall) put it: 9 below the name's bottom then,
    // at y 36; the later 20-tall name does not move it down.
    m_contentLabel->setGeometry(10, kContentTop, contentWidth, int(std::ceil(contentHeight)));
}
