#pragma once

#include "UI/ScrollView.h"

#include <QColor>
#include <QList>
#include <QStringList>

class Button;

// The scrolling row of title buttons shared by JVSegmentedControl and CosSegmentedControl.
//
// Each title's natural width is its one-line width in the system font of 15 pt plus 28 pt. When the
// titles together are wider than the strip, the row scrolls and every button keeps its natural width;
// otherwise the spare width is shared out equally. Selecting a title keeps its neighbours in view:
// near the left edge the title two places further left is scrolled into view, near the right edge the
// one two places further right. A strip without titles draws no mark and ignores selections; an index
// out of range is ignored.
class ScrollingTabStrip : public ScrollView
{
    Q_OBJECT
public:
    static constexpr int kTitlePadding = 28;
    static constexpr int kMeasureFontSize = 15;
    static constexpr int kTitleFontSize = 16;
    static constexpr int kMarkAnimationMs = 200;

    int selectedIndex() const { return m_selectedIndex; }
    QStringList items() const { return m_items; }
    const QList<Button *> &buttonArray() const { return m_buttons; }
    QColor tintColor() const { return m_tintColor; }
    QWidget *selectedIndicator() const { return m_indicator; }

    // The natural width of a title (see above).
    static qreal naturalWidth(const QString &title);
    // The title label's frame inside a button: the title's width in the title font (shrunk to fit
    // the button), the font's height, centred.
    static QRectF titleLabelFrame(const Button *button);
    // The font a title is drawn in within a button of that width (16 pt, smaller when it does not fit).
    static QFont titleFont(const QString &title, qreal buttonWidth);

    // The target the neighbour rule scrolls into view when index is selected, with the offset and
    // visible width given (the rule as a pure function, for the strips and their tests).
    static int neighbourTarget(const QList<QRectF> &frames, int index, qreal offset, qreal visibleWidth);

protected:
    ScrollingTabStrip(const QRectF &frame, const QStringList &items, const QColor &tintColor,
                      QWidget *parent);

    // Makes the buttons and the mark; subclasses call it from their constructor.
    void build();
    // A title button (custom type, title, font, colours, action); index is not used.
    virtual Button *getButtonWithTitle(const QString &title, const QRectF &frame, unsigned index);
    // Makes the selection mark and places it for index 0.
    virtual QWidget *makeIndicator() = 0;
    // The mark's frame for a selected index.
    virtual QRectF indicatorFrame(int index) const = 0;
    // Moves the selection from one button to another (colours or selected state).
    virtual void markSelection(int previous, int index) = 0;
    // The visible width the neighbour rule works with.
    virtual qreal neighbourWidth() const { return width(); }
    // Selects index (nothing when it is already selected or out of range); returns whether it changed.
    bool select(int index, bool animated);
    // Tells the delegate of a tap; called for every tap on a title.
    virtual void tellDelegate(int index) = 0;
    void onSegmentedButtonPressed(Button *button);

    QRectF buttonFrame(int index) const;

private:
    QStringList m_items;
    QList<Button *> m_buttons;
    QColor m_tintColor;
    QWidget *m_indicator = nullptr;
    int m_selectedIndex = 0;
};
