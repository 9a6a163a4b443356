#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

class Button;
class ImageView;
class RankSegmentControl;

class RankSegmentControlDelegate
{
public:
    virtual ~RankSegmentControlDelegate() = default;
    virtual void onSelectedIndex(int index, RankSegmentControl *segmentControl) = 0;
};

// A fixed strip of equal segments with a pointed tab behind the selected one. Titles are black, the
// selected one white; the selected button takes no taps. Without titles it draws nothing and ignores
// selections; an index out of range is ignored.
class RankSegmentControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTagBase = 1000;

    RankSegmentControl(const QRectF &frame, const QStringList &items, const QColor &tintColor,
                       QWidget *parent = nullptr);

    RankSegmentControlDelegate *delegate() const { return m_delegate; }
    void setDelegate(RankSegmentControlDelegate *delegate) { m_delegate = delegate; }
    QStringList items() const { return m_items; }
    const QList<Button *> &buttonArray() const { return m_buttons; }
    QColor tintColor() const { return m_tintColor; }
    ImageView *selectedIndicator() const { return m_indicator; }
    QImage indicatorImage() const { return m_indicatorImage; }

    // Selects a segment and tells the delegate, as a tap does.
    void setSelectedIndex(int index);
    void buttonAction(Button *button);

    // s x (h + 10) at the screen's scale: the colour over (0,0) (s,0) (s,h) (s/2+10,h) (s/2,h+10)
    // (s/2-10,h) (0,h), a tab with a point 10 deep and 20 wide under its centre.
    static QImage indicatorImageWithBackgroundColor(const QColor &color, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void select(int index);

    QStringList m_items;
    QList<Button *> m_buttons;
    QColor m_tintColor;
    ImageView *m_indicator = nullptr;
    QImage m_indicatorImage;
    RankSegmentControlDelegate *m_delegate = nullptr;
};
