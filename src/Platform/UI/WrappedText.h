#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

// A text broken into lines at a width, as the client's labels show it: at word boundaries (anywhere
// in a word longer than the line), and at every "\n". Laying out a long text is what costs, so the
// layouts of the last few texts are kept: measuring a label and painting it again lays it out once.
// wrap() may run on any thread, so a worker can lay long texts out before the main loop needs them.
class WrappedText
{
public:
    struct Line
    {
        qsizetype start = 0;
        qsizetype length = 0;
        qreal naturalWidth = 0;
    };

    // The text's lines at that width (from the kept layouts when it was laid out lately).
    static std::shared_ptr<const WrappedText> wrap(const QString &text, const QFont &font, qreal width);

    // The text as laid out ("\n" replaced by the line separator).
    const QString &text() const { return m_text; }
    const QList<Line> &lines() const { return m_lines; }
    // A line's text without the spaces around it.
    QString lineText(qsizetype index) const;

private:
    QString m_text;
    QList<Line> m_lines;
};
