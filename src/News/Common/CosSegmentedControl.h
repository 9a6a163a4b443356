#pragma once

#include "ScrollingTabStrip.h"

class CosSegmentedControl;

// Told of every tap on a title of a CosSegmentedControl, also on the selected one.
class CosSegmentedControlDelegate
{
public:
    virtual ~CosSegmentedControlDelegate() = default;
    virtual void onSelectedIndex(int index, CosSegmentedControl *segmentedControl) = 0;
};

// The video page's header switch: grey titles, the selected one white on a rounded pill in the tint
// colour. Exactly one title is white at any time. The neighbour rule works with the screen's width and
// the strip always scrolls animated.
class CosSegmentedControl : public ScrollingTabStrip
{
    Q_OBJECT
public:
    static constexpr int kPillRadius = 4;

    CosSegmentedControl(const QRectF &frame, const QStringList &items, const QColor &tintColor,
                        QWidget *parent = nullptr);

    CosSegmentedControlDelegate *segmentedControlDelegate() const { return m_delegate; }
    void setSegmentedControlDelegate(CosSegmentedControlDelegate *delegate) { m_delegate = delegate; }

    // Selects a title from code (scrolling animated); the delegate is not told.
    void setSelectedIndex(int index) { select(index, true); }

protected:
    Button *getButtonWithTitle(const QString &title, const QRectF &frame, unsigned index) override;
    QWidget *makeIndicator() override;
    QRectF indicatorFrame(int index) const override;
    void markSelection(int previous, int index) override;
    qreal neighbourWidth() const override;
    void tellDelegate(int index) override;

private:
    CosSegmentedControlDelegate *m_delegate = nullptr;
};
