#include "WrappedText.h"

#include <QMutex>
#include <QTextLayout>

#include <algorithm>
#include <deque>

namespace {
struct Kept
{
    QString text;
    QString fontKey;
    qreal width = 0;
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

// The kept layout of the text, made the most recently used; null when none is kept. The caller holds
// the store's mutex.
std::shared_ptr<const WrappedText> findKept(const QString &text, const QString &fontKey, qreal width)
{
    std::deque<Kept> &kept = store().kept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->width == width && it->fontKey == fontKey && it->text == text) {
            Kept found = std::move(*it);
            kept.erase(it);
            kept.push_front(std::move(found));
            return kept.front().layout;
        }
    }
    return nullptr;
}
} // namespace

std::shared_ptr<const WrappedText> WrappedText::wrap(const QString &text, const QFont &font, qreal width)
{
    const QString fontKey = font.key();
    {
        const QMutexLocker locker(&store().mutex);
        if (auto found = findKept(text, fontKey, width))
            return found;
    }

    auto layout = std::make_shared<WrappedText>();
    layout->m_text = text;
    layout->m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout textLayout(layout->m_text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textLayout.setTextOption(option);
    textLayout.beginLayout();
    for (;;) {
        QTextLine line = textLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        layout->m_lines.append({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    textLayout.endLayout();

    // Laid out meanwhile by another thread too: the layout kept first stays.
    const QMutexLocker locker(&store().mutex);
    if (auto found = findKept(text, fontKey, width))
        return found;
    std::deque<Kept> &kept = store().kept;
    kept.push_front({text, fontKey, width, layout});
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
    return m_text.mid(line.start, line.length).trimmed();
}
