#include "PropertyList.h"

#include "DataFolder.h"

#include <QDateTime>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <limits>
#include <vector>

namespace PropertyList {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");

void appendEscaped(QByteArray &out, const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        default:
            // Control characters have no form in XML 1.0: they would make the whole file unreadable.
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                c != QLatin1Char('\r'))
                escaped += QChar(QChar::ReplacementCharacter);
            else
                escaped += c;
        }
    }
    out += escaped.toUtf8();
}

void writeElement(QByteArray &out, int depth, const char *name, const QString &text)
{
    out += QByteArray(depth, '\t') + '<' + name + '>';
    appendEscaped(out, text);
    out += QByteArray("</") + name + ">\n";
}

void writeNode(QByteArray &out, const QVariant &value, int depth)
{
    const QByteArray indent(depth, '\t');
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map = value.toMap();
        if (value.typeId() == QMetaType::QVariantHash) {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                map.insert(it.key(), it.value());
        }
        if (map.isEmpty()) {
            out += indent + "<dict/>\n";
            return;
        }
        out += indent + "<dict>\n";
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            writeElement(out, depth + 1, "key", it.key());
            writeNode(out, it.value(), depth + 1);
        }
        out += indent + "</dict>\n";
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            out += indent + "<array/>\n";
            return;
        }
        out += indent + "<array>\n";
        for (const QVariant &item : list)
            writeNode(out, item, depth + 1);
        out += indent + "</array>\n";
        return;
    }
    case QMetaType::Bool:
        out += indent + (value.toBool() ? "<true/>\n" : "<false/>\n");
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::UShort:
    case QMetaType::UChar:
        writeElement(out, depth, "integer", QString::number(value.toLongLong()));
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        writeElement(out, depth, "integer", QString::number(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        writeElement(out, depth, "real", QString::number(value.toDouble(), 'g', 17));
        return;
    case QMetaType::QDateTime:
        writeElement(out, depth, "date", value.toDateTime().toUTC().toString(kDateFormat));
        return;
    case QMetaType::QByteArray:
        writeElement(out, depth, "data", QString::fromLatin1(value.toByteArray().toBase64()));
        return;
    default:
        writeElement(out, depth, "string", value.toString());
    }
}

QVariant integerFromText(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    const bool hex = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const int base = hex ? 16 : 10;
    const QString digits = hex ? trimmed.mid(2) : trimmed;
    const qlonglong signedValue = digits.toLongLong(&ok, base);
    if (ok)
        return signedValue;
    const qulonglong unsignedValue = digits.toULongLong(&ok, base);
    return ok ? QVariant(unsignedValue) : QVariant();
}

QVariant leafValue(QXmlStreamReader &reader)
{
    const QStringView name = reader.name();
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        reader.skipCurrentElement();
        return value;
    }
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
        base64.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(base64);
        return decoded ? QVariant(*decoded) : QVariant();
    }
    return {};
}

// One open dictionary or array while reading.
struct Container
{
    bool isDict = false;
    QVariantMap map;
    QVariantList list;
    QString key;
    bool hasKey = false;

    QVariant take() { return isDict ? QVariant(std::move(map)) : QVariant(std::move(list)); }
};

// Adds a finished value to the open container (or makes it the result); false when it does not fit.
bool place(std::vector<Container> &open, QVariant value, QVariant &result, bool &done)
{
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
    if (!top.hasKey)
        return false;
    top.map.insert(top.key, std::move(value));
    top.hasKey = false;
    return true;
}
} // namespace

QByteArray toXml(const QVariant &value)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    writeNode(out, value, 0);
    out += "</plist>\n";
    return out;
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
            if (name == QLatin1String("plist") && !inPlist && open.empty() && !done) {
                inPlist = true;
                continue;
            }
            if (name == QLatin1String("dict") || name == QLatin1String("array")) {
                if (int(open.size()) >= kMaxDepth)
                    return {};
                // A dictionary's value needs its key first.
                if (!open.empty() && open.back().isDict && !open.back().hasKey)
                    return {};
                if (open.empty() && done)
                    return {};
                Container container;
                container.isDict = name == QLatin1String("dict");
                open.push_back(std::move(container));
                continue;
            }
            const bool isKey = name == QLatin1String("key");
            QVariant value = leafValue(reader);
            if (!value.isValid())
                return {};
            if (isKey) {
                if (open.empty() || !open.back().isDict || open.back().hasKey)
                    return {};
                open.back().key = value.toString();
                open.back().hasKey = true;
            } else if (!place(open, std::move(value), result, done)) {
                return {};
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("plist"))
                continue;
            if (open.empty() || open.back().hasKey)
                return {};
            QVariant value = open.back().take();
            open.pop_back();
            if (!place(open, std::move(value), result, done))
                return {};
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            return {};
        }
    }
    if (reader.hasError() || !open.empty())
        return {};
    return result;
}

QVariant readFile(const QString &path)
{
    QByteArray bytes;
    if (DataFolder::readRegularFile(path, kMaxFileBytes, bytes) != DataFolder::ReadStatus::Read)
        return {};
    return fromData(bytes);
}

bool writeFile(const QString &path, const QVariant &value)
{
    return DataFolder::writeFileAtomically(path, toXml(value));
}

} // namespace PropertyList
