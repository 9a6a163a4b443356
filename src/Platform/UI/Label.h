#pragma once

#include <QLabel>
#include <QStringList>

// A label of plain text (outside text is never read as markup), a font in
// pixels (17 px by default), and a number of lines: 1 (the default) draws one line cut off at its end
// with "…"; 0 wraps over as many lines as the label's height holds, n over at most n of them; text
// that does not fit cuts the last line drawn off with "…". Size hints, line counts and eliding measure
// alike, so a label as large as it asks to be shows its text whole. The text is laid out once per width (see
// WrappedText), and a text of many lines paints only the lines in the part to paint, so a very long
// text costs what is shown.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    void setFontSize(int pixelSize, QFont::Weight weight = QFont::Normal);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    // Invalid or transparent leaves the background undrawn (the default).
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    // Rounds the background's corners by the radius (0, the default: square corners).
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }

    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);

    // The text as drawn at the label's current size: the lines that fit, joined by "\n", the last
    // one cut off with "…" when text is left over.
    QString displayedText() const;
    QStringList displayedLines() const;

    // The height of that many lines of the label's font, margins included: the height a box needs to
    // show them whole (see WrappedText::heightForLines()).
    int heightForLines(int lines) const;

    // Measured as the label draws (WrappedText's measure): a label given its size hint, or the height
    // for its width, shows its text whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Up to this many lines are drawn by the style in one go.
    static constexpr int kLinesDrawnWhole = 64;

    int m_numberOfLines = 1;
    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
};
