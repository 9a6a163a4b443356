#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

// A text broken into lines at a width, as the client's labels show it: at word boundaries (anywhere
// in a word longer than the line), and at every "\n". Laying out a long text is what costs, so the
// layouts of the last few texts are kept: measuring a label and painting it again lays it out once.
// A label that shows a few lines asks for those only, and only as much of the text is laid out as
// they need, however long the text. wrap() may run on any thread, so a worker can lay long texts out
// before the main loop needs them.
class WrappedText
{
public:
    struct Line
    {
        qsizetype start = 0;
        qsizetype length = 0;
        qreal naturalWidth = 0;
    };

    // The text's lines at that width (from the kept layouts when it was laid out lately). With maxLines
    // above 0 the layout may stop once it holds more than maxLines lines: lines() then holds the first
    // lines (at least maxLines + 1 of them, or all when the text has no more) and isComplete() is
    // false.
    static std::shared_ptr<const WrappedText> wrap(const QString &text, const QFont &font, qreal width,
                                                   int maxLines = 0);

    // The text as laid out ("\n" replaced by the line separator); for a layout that is not complete,
    // the part of the text laid out.
    const QString &text() const { return m_text; }
    const QList<Line> &lines() const { return m_lines; }
    // Whether lines() holds the whole text.
    bool isComplete() const { return m_complete; }
    // A line's text without the line break and the spaces that end it (spaces that start it, as at the
    // start of the text, stay: they indent the line).
    QString lineText(qsizetype index) const;
    // Whether anything but white space follows the line (also past the part laid out).
    bool hasTextAfter(qsizetype index) const;

    // The text on one line cut off with "…" where it does not fit the width (at its end, or in its
    // middle for Qt::ElideMiddle), as QFontMetricsF::elidedText() cuts it, measuring only as much of
    // the text as the width can show. Line breaks count as spaces.
    static QString elided(const QString &text, const QFont &font, qreal width,
                          Qt::TextElideMode mode = Qt::ElideRight);
    // The one measure of the room a text takes, for size hints, line counts and eliding alike, so that
    // a box made as large as a text asks for shows it whole: on one line, its exact advance rounded up
    // to whole pixels, with the room a last letter reaching past its advance takes (elided() cuts
    // nothing within that width, and a wrap at it keeps the text on one line); over n lines, n line spacings
    // less the leading under the last, rounded up; and a height holds every line whose spacing fits in it,
    // with a pixel to spare for heights rounded elsewhere, so linesIn(heightForLines(n)) is at least n.
    static int lineWidth(const QString &text, const QFont &font);
    static int heightForLines(const QFont &font, int lines);
    // At least 1.
    static int linesIn(const QFont &font, int height);
    // The text's width on one line when it is at most limit; otherwise a width above limit, measured
    // from no more of the text than it takes to pass the limit.
    static qreal advanceUpTo(const QString &text, const QFont &font, qreal limit);

private:
    QString m_text;
    QList<Line> m_lines;
    bool m_complete = true;
    // Whether anything but white space follows the part laid out.
    bool m_moreText = false;
    // The lines asked for when the layout was made (0: all).
    int m_linesAsked = 0;
};
