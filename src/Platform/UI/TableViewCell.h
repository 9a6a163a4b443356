#pragma once

#include "UI/EdgeInsets.h"
#include "UI/Label.h"

#include <QColor>
#include <QWidget>

// A row of a TableView. Subclasses put their views into contentView(); the built-in text, detail and
// image labels are made on first use and laid out by the cell's style. Cells with a reuse identifier
// are recycled by the table: prepareForReuse() runs before a recycled cell is handed out again.
class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Default, Value1, Subtitle };
    enum class SelectionStyle { None, Default };
    enum class AccessoryType { None, DisclosureIndicator, Checkmark };

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString(),
                           QWidget *parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    Style style() const { return m_style; }

    // Holds the cell's content; covers the cell but for the accessory and the separator line.
    QWidget *contentView() const { return m_contentView; }
    // Built-in labels (plain text), made on first use.
    Label *textLabel();
    Label *detailTextLabel();
    QLabel *imageView();

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    // A custom accessory replaces the accessory type; the cell takes ownership.
    QWidget *accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget *view);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // Left and right insets of the separator line under the cell (top and bottom are not used); the
    // table's separatorInset until set on the cell.
    EdgeInsets separatorInset() const
    {
        return m_separatorInsetSet ? m_separatorInset : m_tableSeparatorInset;
    }
    void setSeparatorInset(const EdgeInsets &inset);
    // Margins of the built-in labels inside the content view.
    EdgeInsets layoutMargins() const { return m_layoutMargins; }
    void setLayoutMargins(const EdgeInsets &margins);

    // Called before a recycled cell is handed out again: resets selection and highlight.
    virtual void prepareForReuse();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Lays out the content view, the accessory and the built-in labels.
    virtual void layoutSubviews();

private:
    friend class TableView;
    template <class> friend class ReusePool;
    void setSeparator(bool shown, const QColor &color, const EdgeInsets &tableInset);
    int accessoryWidth() const;

    QString m_reuseIdentifier;
    Style m_style;
    QWidget *m_contentView = nullptr;
    Label *m_textLabel = nullptr;
    Label *m_detailLabel = nullptr;
    QLabel *m_imageView = nullptr;
    QWidget *m_accessoryView = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    AccessoryType m_accessoryType = AccessoryType::None;
    bool m_selected = false;
    bool m_highlighted = false;
    QColor m_background = Qt::white;
    EdgeInsets m_separatorInset;
    bool m_separatorInsetSet = false;
    EdgeInsets m_tableSeparatorInset{0, 15, 0, 0};
    EdgeInsets m_layoutMargins{0, 15, 0, 15};
    bool m_separatorShown = false;
    QColor m_separatorColor;
};
