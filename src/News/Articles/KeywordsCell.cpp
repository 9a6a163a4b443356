/*
 * A search-history row: the constructor puts a label and a custom delete button in the content
 * view and styles them once through awakeFromNib, and layoutSubviews keeps a 44 pt strip on the
 * right for the button. bindData sets the keyword and a callback. Pressing the button runs
 * deleteKeyword, which removes the label's text from the search history through QXCommon and then
 * calls the callback with this cell.
 */
#include "KeywordsCell.h"

#include "Common/QXCommon.h"

#include "UI/Window.h"

#include <QGuiApplication>
#include <QPainter>

KeywordsCell::KeywordsCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    m_keywordLabel = new Label(contentView());
    m_deleteButton = new Button(Button::Custom, contentView());
    // The handler captures this; the button is a child of the content view, so it goes away with
    // the cell.
    m_deleteButton->setHandler([this] { deleteKeyword(); });
    awakeFromNib();
}

void KeywordsCell::awakeFromNib()
{
    setBackgroundColor(QColor(250, 250, 250));
    m_keywordLabel->setTextColor(QColor(70, 70, 70));
    m_keywordLabel->setFontSize(15);
    // The one cross image serves both the normal and the highlighted state, so a pressed button
    // shows the same image.
    m_closeImage = closeImageWithBackgroundColor(QColor(153, 153, 153));
    m_deleteButton->setTintColor(QColor(153, 153, 153));
    m_deleteButton->setImage(QIcon(m_closeImage), Button::Normal);
    m_deleteButton->setImage(QIcon(m_closeImage), Button::Highlighted);
}

void KeywordsCell::bindData(const QVariantMap &data)
{
    m_keywordLabel->setText(data.value(QStringLiteral("keyword")).toString());
    // A missing key, or a value that does not hold a DeleteHandler, gives an empty function;
    // deleteKeyword then only removes the keyword from the history.
    m_deleteKeywordHandler = data.value(QStringLiteral("deleteKeywordHandler")).value<DeleteHandler>();
}

void KeywordsCell::deleteKeyword()
{
    // The history is changed before the handler runs, so the handler already finds the keyword
    // gone.
    QXCommon::deleteSearchKeyword(m_keywordLabel->text());
    if (m_deleteKeywordHandler)
        m_deleteKeywordHandler(this);
}

QPixmap KeywordsCell::closeImageWithBackgroundColor(const QColor &color)
{
    // The pixmap gets 40 × scale device pixels, while its device pixel ratio keeps the drawing in
    // 40 × 40 points; at ratio 2 it is 80 × 80 pixels. Without an application object the scale is
    // 1.
    const qreal scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap image(QSize(40, 40) * scale);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(14, 14), QPointF(26, 26));
    pen.setColor(Qt::white);
    painter.setPen(pen);
    painter.drawLine(QPointF(14, 26), QPointF(26, 14));
    return image;
}

void KeywordsCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRect bounds = contentView()->rect();
    // On a 320 × 44 row the label spans x 15 to 276 (width 261) and the 40 × 40 button sits at
    // (276, 2). The button ends 4 pt short of the right edge.
    m_keywordLabel->setGeometry(15, 0, bounds.width() - 15 - 44, bounds.height());
    m_deleteButton->setGeometry(bounds.width() - 44, (bounds.height() - 40) / 2, 40, 40);
}
