/*
 * Dims a view with a half-transparent black cover and keeps a fixed-size white card with rounded
 * corners centered in it. cover() attaches and sizes the cover, resizeEvent re-centers the card
 * when the size changes, and subclasses fill bgView().
 */
#include "ProgressCardCover.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kCornerRadius = 6;

class Card : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The rounded path is filled antialiased, so the corners are smooth rather than stepped.
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(path, Qt::white);
    }
};
} // namespace

ProgressCardCover::ProgressCardCover(const QSize &cardSize)
{
    m_card = new Card(this);
    m_card->resize(cardSize);
}

void ProgressCardCover::cover(QWidget *view)
{
    if (view) {
        setParent(view);
        setGeometry(view->rect());
    }
    // Centering is done here too because no resize event follows when the size is unchanged.
    // Example: a 320x568 cover and a 240x110 card put the card at (40, 229).
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
    show();
    // Raising keeps the cover above the view's other children, so it is drawn over them and takes
    // their taps.
    raise();
}

void ProgressCardCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void ProgressCardCover::paintEvent(QPaintEvent *)
{
    // An alpha of 128 of 255 gives about half-transparent black.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}
