/*
 * Writes nested QVariant values as XML property lists and reads them back. The template writer
 * runs over either Bytes, which builds the text, or Count, which only adds up its length, so the
 * size functions match what toXml produces byte for byte. fromData reads tokens without recursion,
 * keeping a stack of open containers and placing each finished value into its parent. writeFile
 * refuses a value nested deeper than kMaxDepth or larger than kMaxFileBytes, the limits the reader
 * applies, before writing through DataFolder.
 */
#include "PropertyList.h"

#include "DataFolder.h"

#include <QDateTime>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <vector>

namespace PropertyList {

namespace {
// Dates are written in UTC with a literal Z; reading with Qt::ISODate takes the Z and converts
// back to local time, so the instant survives.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");

// The text of an element as XML 1.0 takes it, one piece at a time: the characters that would end the
// text are escaped, and characters XML has no form for (control characters, U+FFFE, U+FFFF, halves of
// a character outside the basic plane) become U+FFFD, so a written file is never one the reader refuses.
template <typename Out> void escape(const QString &text, Out &out)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // The text is walked in UTF-16 units, so a character outside the basic plane arrives as
        // two units.
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case '&':
            out.literal("&amp;");
            continue;
        case '<':
            out.literal("&lt;");
            continue;
        case '>':
            out.literal("&gt;");
            continue;
        default:
            break;
        }
        // A valid pair is emitted as one code point, so Count adds 4 UTF-8 bytes for it, as toUtf8
        // produces.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.character(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || QChar::isSurrogate(c) ||
                   c == 0xfffe || c == 0xffff) {
            // Tab, newline and carriage return are the only control characters kept.
            out.character(QChar::ReplacementCharacter);
        } else {
            out.character(c);
        }
    }
}

// Where the writer's bytes go: into a byte array, or only counted (what a value would cost).
struct Bytes
{
    QByteArray out;
    void add(const char *text) { out += text; }
    void add(const QByteArray &bytes) { out += bytes; }
    void indent(int depth) { out.append(depth, '\t'); }
    void text(const QString &text)
    {
        struct Builder
        {
            QString escaped;
            void literal(const char *entity) { escaped += QLatin1String(entity); }
            // fromUcs4 gives one or two UTF-16 units, appended together.
            void character(char32_t c) { escaped += QStringView(QChar::fromUcs4(c)); }
        } builder;
        builder.escaped.reserve(text.size());
        escape(text, builder);
        out += builder.escaped.toUtf8();
    }
    void base64(const QByteArray &data) { out += data.toBase64(); }
};

struct Count
{
    qint64 bytes = 0;
    void add(const char *text) { bytes += qint64(qstrlen(text)); }
    void add(const QByteArray &text) { bytes += text.size(); }
    void indent(int depth) { bytes += depth; }
    void text(const QString &text)
    {
        struct Counter
        {
            qint64 bytes = 0;
            void literal(const char *entity) { bytes += qint64(qstrlen(entity)); }
            // UTF-8 length of one code point: U+00E9 counts 2, U+4E2D counts 3, U+1F600 counts 4.
            void character(char32_t c) { bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
        } counter;
        escape(text, counter);
        bytes += counter.bytes;
    }
    // Padded base64 turns every started group of three bytes into four characters: 4 bytes give
    // (4+2)/3*4 = 8.
    void base64(const QByteArray &data) { bytes += (data.size() + 2) / 3 * 4; }
};

// For example, depth 2, name "string" and text "a&b" give two tabs, then <string>a&amp;b</string>
// and a newline.
template <typename Sink> void writeElement(Sink &out, int depth, const char *name, const QString &text)
{
    out.indent(depth);
    out.add("<");
    out.add(name);
    out.add(">");
    out.text(text);
    out.add("</");
    out.add(name);
    out.add(">\n");
}

template <typename Sink> void writeNode(Sink &out, const QVariant &value, int depth)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A hash is copied into a QVariantMap, so its entries come out in key order like a map's.
        QVariantMap map = value.toMap();
        if (value.typeId() == QMetaType::QVariantHash) {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                map.insert(it.key(), it.value());
        }
        out.indent(depth);
        // Empty containers are self-closing; the reader still sees a start and an end token for
        // them.
        if (map.isEmpty()) {
            out.add("<dict/>\n");
            return;
        }
        out.add("<dict>\n");
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeElement(out, depth + 1, "key", it.key());
            writeNode(out, it.value(), depth + 1);
        }
        out.indent(depth);
        out.add("</dict>\n");
        return;
    }
    case QMetaType::QVariantList:
    // A QStringList becomes an array of string elements through toList().
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        out.indent(depth);
        if (list.isEmpty()) {
            out.add("<array/>\n");
            return;
        }
        out.add("<array>\n");
        for (const QVariant &item : list)
            writeNode(out, item, depth + 1);
        out.indent(depth);
        out.add("</array>\n");
        return;
    }
    case QMetaType::Bool:
        out.indent(depth);
        out.add(value.toBool() ? "<true/>\n" : "<false/>\n");
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Signed and small types go through toLongLong; ULong and ULongLong keep all their digits,
        // and integerFromText reads such values back as unsigned once the signed parse fails.
        writeElement(out, depth, "integer", QString::number(value.toLongLong()));
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        writeElement(out, depth, "integer", QString::number(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits read back to the same double.
        writeElement(out, depth, "real", QString::number(value.toDouble(), 'g', 17));
        return;
    case QMetaType::QDateTime:
        writeElement(out, depth, "date", value.toDateTime().toUTC().toString(kDateFormat));
        return;
    case QMetaType::QByteArray:
        out.indent(depth);
        out.add("<data>");
        out.base64(value.toByteArray());
        out.add("</data>\n");
        return;
    default:
        // Any other type is written as its toString() text, so it reads back as a string.
        writeElement(out, depth, "string", value.toString());
    }
}

const char *const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n";
const char *const kFooter = "</plist>\n";

QVariant integerFromText(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // A "0x" prefix of either case means hexadecimal: " 0x1F " trims to "0x1F" and reads "1F" in
    // base 16 as 31.
    const bool hex = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const int base = hex ? 16 : 10;
    const QString digits = hex ? trimmed.mid(2) : trimmed;
    const qlonglong signedValue = digits.toLongLong(&ok, base);
    if (ok)
        return signedValue;
    const qulonglong unsignedValue = digits.toULongLong(&ok, base);
    // Text that is neither signed nor unsigned gives an invalid value, which fails the whole read.
    return ok ? QVariant(unsignedValue) : QVariant();
}

QVariant leafValue(QXmlStreamReader &reader)
{
    const QStringView name = reader.name();
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        // true and false are empty elements; skipping past their end tag means the main loop never
        // sees an EndElement for them.
        reader.skipCurrentElement();
        return value;
    }
    // readElementText also consumes the end tag; a child element inside a leaf is an error and
    // gives an invalid value.
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError())
        return {};
    if (name == QLatin1String("string") || name == QLatin1String("key"))
        return text;
    if (name == QLatin1String("integer"))
        return integerFromText(text);
    if (name == QLatin1String("real")) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    if (name == QLatin1String("date")) {
        QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        return date.isValid() ? QVariant(date.toLocalTime()) : QVariant();
    }
    if (name == QLatin1String("data")) {
        QByteArray base64 = text.toLatin1();
        // Line breaks and blanks inside a data element are removed before decoding; a failed
        // decode gives an invalid value.
        base64.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(base64);
        return decoded ? QVariant(*decoded) : QVariant();
    }
    // An unknown element name gives an invalid value, so the whole read fails.
    return {};
}

// One open dictionary or array while reading.
struct Container
{
    bool isDict = false;
    QVariantMap map;
    QVariantList list;
    QString key;
    // Set between a key and its value; a dictionary must not receive a value or close while it is
    // clear or set, respectively.
    bool hasKey = false;

    // The contents are moved out, since the container is popped right after.
    QVariant take() { return isDict ? QVariant(std::move(map)) : QVariant(std::move(list)); }
};

// Adds a finished value to the open container (or makes it the result); false when it does not fit.
bool place(std::vector<Container> &open, QVariant value, QVariant &result, bool &done)
{
    // At the top there is room for exactly one root value; a second one fails.
    if (open.empty()) {
        if (done)
            return false;
        result = std::move(value);
        done = true;
        return true;
    }
    Container &top = open.back();
    if (!top.isDict) {
        top.list.append(std::move(value));
        return true;
    }
    // A value inside a dictionary with no key before it is refused.
    if (!top.hasKey)
        return false;
    // A repeated key keeps the later value.
    top.map.insert(top.key, std::move(value));
    top.hasKey = false;
    return true;
}
} // namespace

QByteArray toXml(const QVariant &value)
{
    Bytes out;
    out.add(kHeader);
    writeNode(out, value, 0);
    out.add(kFooter);
    return std::move(out.out);
}

qint64 xmlSize(const QVariant &value)
{
    Count count;
    count.add(kHeader);
    writeNode(count, value, 0);
    count.add(kFooter);
    return count.bytes;
}

// The bytes one key and value add to a top-level dictionary, written at depth 1 as toXml writes a
// map's entries.
qint64 dictionaryEntrySize(const QString &key, const QVariant &value)
{
    Count count;
    writeElement(count, 1, "key", key);
    writeNode(count, value, 1);
    return count.bytes;
}

qint64 dictionarySize(qint64 entryBytes, bool empty)
{
    const qint64 frame = qint64(qstrlen(kHeader)) + qint64(qstrlen(kFooter));
    // Adding entry sizes here gives xmlSize of the whole map without building it: entries of 30
    // and 40 bytes give the header and footer plus 15 plus 70.
    return frame + (empty ? qint64(qstrlen("<dict/>\n")) : qint64(qstrlen("<dict>\n</dict>\n")) + entryBytes);
}

int nesting(const QVariant &value)
{
    // Without recursion: a value may nest deeper than the stack would take.
    struct Open
    {
        QVariantList items;
        qsizetype next = 0;
    };
    // Gives each container's children; scalars report none, so a scalar has nesting 0 and a flat
    // list 1.
    const auto children = [](const QVariant &v, QVariantList &items) {
        switch (v.typeId()) {
        case QMetaType::QVariantMap:
            items = v.toMap().values();
            return true;
        case QMetaType::QVariantHash:
            items = v.toHash().values();
            return true;
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            items = v.toList();
            return true;
        default:
            return false;
        }
    };
    std::vector<Open> open;
    Open first;
    if (!children(value, first.items))
        return 0;
    open.push_back(std::move(first));
    int deepest = 1;
    while (!open.empty()) {
        Open &top = open.back();
        if (top.next >= top.items.size()) {
            open.pop_back();
            continue;
        }
        // top and item point into the vector and are not used after push_back, which may move its
        // storage.
        const QVariant &item = top.items.at(top.next++);
        Open inner;
        if (children(item, inner.items)) {
            open.push_back(std::move(inner));
            // The stack's size is the number of containers open around the current item.
            deepest = std::max(deepest, int(open.size()));
        }
    }
    return deepest;
}

QVariant fromData(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    std::vector<Container> open;
    QVariant result;
    bool done = false;
    bool inPlist = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.name();
            // The plist wrapper is taken once, before any value; a document without it is read
            // from its root value directly.
            if (name == QLatin1String("plist") && !inPlist && open.empty() && !done) {
                inPlist = true;
                continue;
            }
            if (name == QLatin1String("dict") || name == QLatin1String("array")) {
                // Containers are counted against kMaxDepth as they open, so an overly deep
                // document fails early.
                if (int(open.size()) >= kMaxDepth)
                    return {};
                // A dictionary's value needs its key first.
                if (!open.empty() && open.back().isDict && !open.back().hasKey)
                    return {};
                // A container after a finished root value fails.
                if (open.empty() && done)
                    return {};
                Container container;
                container.isDict = name == QLatin1String("dict");
                open.push_back(std::move(container));
                continue;
            }
            const bool isKey = name == QLatin1String("key");
            // leafValue consumes the leaf's end tag, so only containers and plist produce
            // EndElement tokens here.
            QVariant value = leafValue(reader);
            if (!value.isValid())
                return {};
            if (isKey) {
                // A key is taken only in a dictionary that is not already holding one.
                if (open.empty() || !open.back().isDict || open.back().hasKey)
                    return {};
                open.back().key = value.toString();
                open.back().hasKey = true;
            } else if (!place(open, std::move(value), result, done)) {
                return {};
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The wrapper's end tag closes nothing.
            if (reader.name() == QLatin1String("plist"))
                continue;
            // A stray end tag, or a dictionary closing after a key with no value, fails.
            if (open.empty() || open.back().hasKey)
                return {};
            QVariant value = open.back().take();
            open.pop_back();
            if (!place(open, std::move(value), result, done))
                return {};
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            // Text between elements other than whitespace fails.
            return {};
        }
    }
    // An unclosed container or an XML error fails; an empty document gives an invalid result as
    // well.
    if (reader.hasError() || !open.empty())
        return {};
    return result;
}

QVariant readFile(const QString &path)
{
    QByteArray bytes;
    // Any status other than Read, including a file over kMaxFileBytes, gives an invalid value.
    if (DataFolder::readRegularFile(path, kMaxFileBytes, bytes) != DataFolder::ReadStatus::Read)
        return {};
    return fromData(bytes);
}

bool writeFile(const QString &path, const QVariant &value)
{
    // Checked first, so writeNode's recursion never goes deeper than the reader would accept.
    if (nesting(value) > kMaxDepth)
        return false;
    const QByteArray bytes = toXml(value);
    // A file the reader would not take is never written: the one on disk stays as it was.
    if (bytes.size() > kMaxFileBytes)
        return false;
    // The atomic write leaves the old file in place when writing fails.
    return DataFolder::writeFileAtomically(path, bytes);
}

} // namespace PropertyList
