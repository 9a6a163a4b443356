/*
 * Draws the tab items and reports taps on them. setItems() keeps the items through QPointer and
 * repaints on their changed and destroyed signals, so a deleted item leaves an empty slot rather
 * than a dangling pointer. itemRect(), imageRect() and badgeRect() compute the geometry that both
 * painting and hit testing use. A tap is a press and a release over the same item; it only emits
 * itemTapped and leaves the selection to the owner.
 */
#include "TabBar.h"

#include "Font.h"
#include "TabBarItem.h"
#include "TintedIcon.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kImageBox = 30;
const QColor kUnselected(146, 146, 146);
const QColor kBadge(255, 59, 48);
} // namespace

TabBar::TabBar(QWidget *parent) : QWidget(parent) {}

void TabBar::setItems(const QList<TabBarItem *> &items)
{
    // Earlier items are disconnected so that an item which is dropped no longer repaints this bar.
    for (const auto &item : std::as_const(m_items)) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    m_items.clear();
    for (TabBarItem *item : items) {
        m_items << item;
        connect(item, &TabBarItem::changed, this, qOverload<>(&TabBar::update));
        connect(item, &QObject::destroyed, this, qOverload<>(&TabBar::update));
    }
    // An out-of-range selection falls back to the first item, or to -1 when there are no items. A
    // selection of -1 stays -1 even when items arrive.
    if (m_selected >= m_items.size())
        m_selected = m_items.isEmpty() ? -1 : 0;
    update();
}

QList<TabBarItem *> TabBar::items() const
{
    QList<TabBarItem *> result;
    for (const auto &item : m_items)
        result << item.data();
    return result;
}

void TabBar::setSelectedIndex(int index)
{
    m_selected = index;
    update();
}

void TabBar::setBarTintColor(const QColor &color)
{
    m_barTintColor = color;
    update();
}

void TabBar::setTintColor(const QColor &color)
{
    m_tintColor = color;
    update();
}

QRect TabBar::itemRect(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    // The edges come from integer division of the width, so the slots tile it with no gap. For
    // example, width 320 with three items gives 0–106, 106–213 and 213–320.
    const int count = int(m_items.size());
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return QRect(left, 0, right - left, kHeight);
}

QRect TabBar::imageRect(int index) const
{
    const QRect item = itemRect(index);
    if (item.isEmpty() || !m_items[index])
        return {};
    TabBarItem *tab = m_items[index];
    const QIcon icon =
        index == m_selected && !tab->selectedImage().isNull() ? tab->selectedImage() : tab->image();
    // A missing icon, or one with no size, still reserves the full 30 px box, so the badge keeps
    // its place.
    QSize size = icon.isNull() ? QSize() : icon.actualSize(QSize(kImageBox, kImageBox));
    if (size.isEmpty())
        size = QSize(kImageBox, kImageBox);
    // Without a title the image is centred in the 49 px bar. With a title it sits in a 30 px box
    // from y 4, above the title drawn at y 35. For example, a 24 px icon gets top 12 alone and top
    // 7 over a title.
    const int top =
        tab->title().isEmpty() ? (kHeight - size.height()) / 2 : 4 + (kImageBox - size.height()) / 2;
    return QRect(item.center().x() + 1 - size.width() / 2, top, size.width(), size.height());
}

QRect TabBar::badgeRect(int index) const
{
    if (index < 0 || index >= m_items.size() || !m_items[index] || m_items[index]->badgeValue().isEmpty())
        return {};
    const QFontMetrics metrics(Font::system(13));
    const int height = 18;
    // The badge is at least as wide as it is tall, so one character gives a circle; longer text
    // adds 10 px to its advance.
    const int width = std::max(height, metrics.horizontalAdvance(m_items[index]->badgeValue()) + 10);
    const QRect image = imageRect(index);
    const QRect item = itemRect(index);
    // The badge starts 8 px left of the image's right edge, or 6 px right of the slot centre if
    // that is further right. It is then pulled left so it ends inside the slot.
    int left = std::max(image.right() - 8, item.center().x() + 6);
    left = std::min(left, item.right() - width);
    return QRect(left, 2, width, height);
}

int TabBar::indexAt(const QPoint &pos) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (itemRect(i).contains(pos))
            return i;
    }
    return -1;
}

void TabBar::mousePressEvent(QMouseEvent *event)
{
    // A press only records the item; nothing is emitted until the release.
    m_pressed = indexAt(event->position().toPoint());
    event->accept();
}

void TabBar::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    const int pressed = m_pressed;
    m_pressed = -1;
    if (index >= 0 && index == pressed)
        emit itemTapped(index);
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), m_barTintColor);
    painter.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 77));
    for (int i = 0; i < m_items.size(); ++i) {
        TabBarItem *item = m_items[i];
        if (!item)
            continue;
        const bool selected = i == m_selected;
        const QColor color = selected ? m_tintColor : kUnselected;
        const QIcon icon =
            selected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        const QRect image = imageRect(i);
        if (!icon.isNull()) {
            QPixmap pixmap = icon.pixmap(image.size(), devicePixelRatioF());
            // Template images are recoloured to the colour of their state; other images keep their
            // own colours.
            if (item->renderingMode() == TabBarItem::Template)
                pixmap = TintedIcon::tinted(pixmap, color);
            painter.drawPixmap(image, pixmap);
        }
        if (!item->title().isEmpty()) {
            const QRect item_ = itemRect(i);
            painter.setPen(color);
            painter.setFont(Font::system(10));
            const QString title =
                painter.fontMetrics().elidedText(item->title(), Qt::ElideRight, item_.width() - 4);
            painter.drawText(QRect(item_.left(), 35, item_.width(), 12), Qt::AlignHCenter | Qt::AlignTop,
                             title);
        }
        // Drawn last so the badge lies over the image.
        const QRect badge = badgeRect(i);
        if (!badge.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kBadge);
            painter.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
            painter.setPen(Qt::white);
            painter.setFont(Font::system(13));
            painter.drawText(badge, Qt::AlignCenter, item->badgeValue());
        }
    }
}
