#pragma once

#include "ScrollingTabStrip.h"

class JVSegmentedControl;

// Told of every tap on a title of a JVSegmentedControl, also on the selected one.
class JVSegmentedControlDelegate
{
public:
    virtual ~JVSegmentedControlDelegate() = default;
    virtual void onSelectedIndex(int index, JVSegmentedControl *segmentedControl) = 0;
};

// The tab strip above the channel index, the cosplay index, a column's sort switch and the channel
// editor: titles (white, RGB(255,168,0) when selected) and a 2-pt line in the tint colour under the
// selected one. Owner screens on a light strip give a dark title colour with setTitleColor().
class JVSegmentedControl : public ScrollingTabStrip
{
    Q_OBJECT
public:
    static constexpr int kIndicatorHeight = 2;

    JVSegmentedControl(const QRectF &frame, const QStringList &items, const QColor &tintColor,
                       QWidget *parent = nullptr);

    JVSegmentedControlDelegate *segmentedControlDelegate() const { return m_delegate; }
    // Not owned; the owner clears it (or outlives the strip).
    void setSegmentedControlDelegate(JVSegmentedControlDelegate *delegate) { m_delegate = delegate; }

    // Selects a title from code, scrolling animated or not; the mark always slides. The delegate is not
    // told.
    void setSelectedIndex(int index) { setSelectedIndex(index, true); }
    void setSelectedIndex(int index, bool animated) { select(index, animated); }

    // The unselected titles' colour (white unless set).
    void setTitleColor(const QColor &color);

protected:
    QWidget *makeIndicator() override;
    QRectF indicatorFrame(int index) const override;
    void markSelection(int previous, int index) override;
    void tellDelegate(int index) override;

private:
    JVSegmentedControlDelegate *m_delegate = nullptr;
};
