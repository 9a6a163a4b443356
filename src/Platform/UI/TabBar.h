#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class TabBarItem;

// The 49 px bar of a tab bar controller: one item per tab, side by side, each with its image (30 px box)
// over its title, the selected one in the tint colour, and a red badge at the image's top right when
// the item has a badge value.
class TabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 49;

    explicit TabBar(QWidget *parent = nullptr);

    void setItems(const QList<TabBarItem *> &items);
    QList<TabBarItem *> items() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    QColor barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const QColor &color);
    // The colour of the selected item (and of template images when selected).
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);

    QRect itemRect(int index) const;
    QRect imageRect(int index) const;
    // Where the item's badge is drawn; empty when it has none.
    QRect badgeRect(int index) const;

signals:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int indexAt(const QPoint &pos) const;

    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    int m_pressed = -1;
    QColor m_barTintColor = Qt::white;
    QColor m_tintColor = QColor(0, 122, 255);
};
