#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QWidget>

// Plain text over several lines with extra space between the lines, top-aligned. Each line box is as
// tall as the font's pixel size (the em box, which holds Chinese glyphs whole), so rows sized for
// the text keep to their design heights with the tall line metrics of the CJK fonts. Lines wrap at word
// boundaries, or anywhere in words too long for a line (Chinese text wraps between any characters);
// with a line limit, text left over cuts the last line off with "…". The same measure() sizes the
// label and the rows that hold it, so a row is exactly as tall as its text is drawn. A text is laid
// out once per width and font (WrappedText), with a line limit only as far as the lines shown need,
// and a paint draws only the lines in the part to paint: a very long text costs what is shown.
class LineSpacedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit LineSpacedLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont textFont() const { return m_font; }
    void setTextFont(const QFont &font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor &color);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    // Horizontal alignment of each line (left by default; Qt::AlignHCenter centres).
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // 0: no limit.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);

    // The height of one line box for the font.
    static qreal linePitch(const QFont &font);
    // The size of text laid out within width: the widest line and the line boxes' heights plus
    // spacing between them; lines beyond maxLines (when above 0) are left out. Empty
    // text measures (0, 0).
    static QSizeF measure(const QString &text, const QFont &font, qreal width, qreal spacing,
                          int maxLines = 0);
    // measure() of this label's text at its width.
    QSizeF sizeThatFits(qreal width) const;
    // The lines as drawn at the current width.
    QStringList displayedLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    qreal m_lineSpacing = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_numberOfLines = 0;
};
