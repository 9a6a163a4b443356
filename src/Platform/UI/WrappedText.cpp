#include "WrappedText.h"

#include <QFontMetricsF>
#include <QMutex>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {
struct Kept
{
    QString text;
    QString fontKey;
    qreal width = 0;
    int linesAsked = 0; // 0: the whole text
    std::shared_ptr<const WrappedText> layout;
};

// How many layouts are kept, and how many characters of text they may hold together.
constexpr std::size_t kKeptLayouts = 32;
constexpr qsizetype kKeptCharacters = 8 * 1024 * 1024;

struct Store
{
    QMutex mutex;
    std::deque<Kept> kept; // most recently used first
};

// Never destroyed: a worker may still be laying a text out while the process ends.
Store &store()
{
    static Store *const made = new Store;
    return *made;
}

// Whether a layout made for linesAsked lines serves a request for maxLines (0: all).
bool serves(int linesAsked, int maxLines)
{
    return linesAsked == 0 || (maxLines > 0 && maxLines <= linesAsked);
}

// The kept layout of the text that serves the request, made the most recently used; null when none is
// kept. The caller holds the store's mutex.
std::shared_ptr<const WrappedText> findKept(const QString &text, const QString &fontKey, qreal width,
                                            int maxLines)
{
    std::deque<Kept> &kept = store().kept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->width == width && serves(it->linesAsked, maxLines) && it->fontKey == fontKey &&
            it->text == text) {
            Kept found = std::move(*it);
            kept.erase(it);
            kept.push_front(std::move(found));
            return kept.front().layout;
        }
    }
    return nullptr;
}

// A first guess of how many characters a line of that width holds at most: hardly any character is
// narrower than a fifth of the font's height. Too few only costs another, longer try.
qsizetype charactersPerLine(const QFont &font, qreal width)
{
    const qreal narrow = std::max<qreal>(1, QFontMetricsF(font).height() / 5);
    return qsizetype(std::ceil(std::max<qreal>(0, width) / narrow)) + 8;
}

// A length of at least `at` (at most the text's) that does not end between the two halves of a
// character outside the basic plane.
qsizetype cutAt(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return text.size();
    if (at > 0 && text.at(at - 1).isHighSurrogate())
        ++at;
    return at;
}

bool hasNonSpace(const QString &text, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(0, from); i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return true;
    }
    return false;
}

// The lines of text (its line breaks already made line separators) at width.
QList<WrappedText::Line> layOut(const QString &text, const QFont &font, qreal width)
{
    QList<WrappedText::Line> lines;
    QTextLayout textLayout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textLayout.setTextOption(option);
    textLayout.beginLayout();
    for (;;) {
        QTextLine line = textLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    textLayout.endLayout();
    return lines;
}

QString withLineSeparators(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// The shortest start of the text (at least the whole text when it is shorter) that is wider than limit
// on one line; grows by doubling from a guess, so a long text is measured no further than it is shown.
QString headWiderThan(const QString &text, const QFont &font, qreal limit)
{
    const QFontMetricsF metrics(font);
    qsizetype take = charactersPerLine(font, limit);
    while (take < text.size()) {
        take = cutAt(text, take);
        const QString head = text.left(take);
        if (metrics.horizontalAdvance(head) > limit)
            return head;
        take *= 2;
    }
    return text;
}

// The same from the end of the text.
QString tailWiderThan(const QString &text, const QFont &font, qreal limit)
{
    const QFontMetricsF metrics(font);
    qsizetype take = charactersPerLine(font, limit);
    while (take < text.size()) {
        qsizetype from = text.size() - take;
        if (from > 0 && text.at(from).isLowSurrogate())
            --from;
        const QString tail = text.mid(from);
        if (metrics.horizontalAdvance(tail) > limit)
            return tail;
        take *= 2;
    }
    return text;
}
} // namespace

std::shared_ptr<const WrappedText> WrappedText::wrap(const QString &text, const QFont &font, qreal width,
                                                     int maxLines)
{
    maxLines = std::max(0, maxLines);
    const QString fontKey = font.key();
    {
        const QMutexLocker locker(&store().mutex);
        if (auto found = findKept(text, fontKey, width, maxLines))
            return found;
    }

    auto layout = std::make_shared<WrappedText>();
    layout->m_linesAsked = maxLines;
    // With a limit, a part of the text that gives two lines more than asked for: the lines before its
    // last one ended where the whole text would end them (the last may end where the part was cut).
    qsizetype take = maxLines > 0 ? (maxLines + 2) * charactersPerLine(font, width) : text.size();
    for (;;) {
        if (take >= text.size()) {
            layout->m_text = withLineSeparators(text);
            layout->m_lines = layOut(layout->m_text, font, width);
            layout->m_linesAsked = 0;
            break;
        }
        take = cutAt(text, take);
        QString part = withLineSeparators(text.left(take));
        QList<Line> lines = layOut(part, font, width);
        if (lines.size() >= maxLines + 2) {
            lines.removeLast();
            const Line &last = lines.constLast();
            layout->m_moreText = hasNonSpace(text, last.start + last.length);
            layout->m_text = std::move(part);
            layout->m_lines = std::move(lines);
            layout->m_complete = false;
            break;
        }
        take *= 2;
    }

    // Laid out meanwhile by another thread too: the layout kept first stays.
    const QMutexLocker locker(&store().mutex);
    if (auto found = findKept(text, fontKey, width, maxLines))
        return found;
    std::deque<Kept> &kept = store().kept;
    // Layouts of fewer lines of the same text are of no more use.
    std::erase_if(kept, [&](const Kept &k) {
        return k.width == width && serves(layout->m_linesAsked, k.linesAsked) && k.fontKey == fontKey &&
               k.text == text;
    });
    kept.push_front({text, fontKey, width, layout->m_linesAsked, layout});
    qsizetype characters = 0;
    std::size_t keep = 0;
    while (keep < kept.size() && keep < kKeptLayouts &&
           characters + kept[keep].text.size() <= kKeptCharacters) {
        characters += kept[keep].text.size();
        ++keep;
    }
    kept.resize(std::max<std::size_t>(keep, 1));
    return layout;
}

QString WrappedText::lineText(qsizetype index) const
{
    const Line &line = m_lines.at(index);
    qsizetype end = line.start + line.length;
    while (end > line.start && m_text.at(end - 1).isSpace())
        --end;
    return m_text.mid(line.start, end - line.start);
}

bool WrappedText::hasTextAfter(qsizetype index) const
{
    const Line &line = m_lines.at(index);
    return hasNonSpace(m_text, line.start + line.length) || m_moreText;
}

QString WrappedText::elided(const QString &text, const QFont &font, qreal width, Qt::TextElideMode mode)
{
    QString shown;
    switch (mode) {
    case Qt::ElideRight:
        shown = headWiderThan(text, font, width);
        break;
    case Qt::ElideLeft:
        shown = tailWiderThan(text, font, width);
        break;
    case Qt::ElideMiddle: {
        const QString head = headWiderThan(text, font, width);
        const QString tail = head.size() < text.size() ? tailWiderThan(text, font, width) : QString();
        // The middle is cut out whatever it holds: only the two ends are measured.
        shown = head.size() + tail.size() < text.size() ? head + tail : text;
        break;
    }
    case Qt::ElideNone:
        shown = text;
        break;
    }
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetricsF(font).elidedText(shown, mode, width);
}

qreal WrappedText::advanceUpTo(const QString &text, const QFont &font, qreal limit)
{
    return QFontMetricsF(font).horizontalAdvance(headWiderThan(text, font, limit));
}

int WrappedText::lineWidth(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal width = metrics.horizontalAdvance(text);
    // A last letter that reaches past its advance (a bold "t") needs that room too: wrapping counts it
    // (QTextLayout keeps the line's last glyph whole), and its ink would be cut at the label's edge.
    if (!text.isEmpty() && !text.back().isSurrogate()) {
        const qreal overhang = -metrics.rightBearing(text.back());
        if (overhang > 0)
            width += overhang + 1.0 / 64; // the layout counts it in 64ths of a pixel, rounded
    }
    return int(std::ceil(width));
}

int WrappedText::heightForLines(const QFont &font, int lines)
{
    if (lines <= 0)
        return 0;
    const QFontMetricsF metrics(font);
    const qreal leading = std::max<qreal>(0, metrics.leading());
    return int(std::ceil(lines * std::max<qreal>(1, metrics.lineSpacing()) - leading));
}

int WrappedText::linesIn(const QFont &font, int height)
{
    const QFontMetricsF metrics(font);
    const qreal leading = std::max<qreal>(0, metrics.leading());
    return std::max(1, int((height + leading + 1) / std::max<qreal>(1, metrics.lineSpacing())));
}
