#include "Json.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <simdjson.h>

#include <cmath>
#include <limits>
#include <optional>

namespace Json {

namespace {
QString numberText(double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    // The shortest text that reads back as the same number: 0.1 is "0.1", not "0.10000000000000001".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// The length of the longest leading decimal number of text from index start: sign, digits, a point
// with digits, an exponent only when it has digits. Zero when there is none.
qsizetype numberPrefixLength(const QString &text, qsizetype start)
{
    const qsizetype n = text.size();
    const auto isDigit = [&](qsizetype i) {
        return i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
    };
    qsizetype i = start;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        qsizetype fraction = i + 1;
        while (isDigit(fraction))
            ++fraction;
        digits += fraction - (i + 1);
        if (digits > 0)
            i = fraction;
    }
    if (digits == 0)
        return 0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype exponent = i + 1;
        if (exponent < n && (text.at(exponent) == QLatin1Char('-') || text.at(exponent) == QLatin1Char('+')))
            ++exponent;
        if (isDigit(exponent)) {
            while (isDigit(exponent))
                ++exponent;
            i = exponent;
        }
    }
    return i - start;
}

qint64 leadingInteger(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 result = 0;
    for (; i < n && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        const int digit = text.at(i).unicode() - '0';
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

qint64 clampToInteger(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}
} // namespace

QString string(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

QString string(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    // A text is returned as it is held, not copied through a JSON value (a comment's may be long).
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return string(QJsonValue::fromVariant(value));
}

qint64 integer(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return clampToInteger(value.toDouble());
    case QJsonValue::String:
        return leadingInteger(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

double number(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String: {
        // The leading number, found in one pass (a long text costs no more than reading it once).
        const QString text = value.toString();
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        const qsizetype length = numberPrefixLength(text, start);
        if (length == 0)
            return 0;
        bool ok = false;
        const double d = QLocale::c().toDouble(QStringView(text).mid(start, length), &ok);
        // Out of range: infinity (with its sign) for a huge number, zero for a tiny one.
        return ok || std::isinf(d) ? d : 0;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

bool boolean(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::String: {
        const QString text = value.toString();
        for (QChar c : text) {
            if (c.isSpace() || c == QLatin1Char('0') || c == QLatin1Char('+') || c == QLatin1Char('-'))
                continue;
            return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') ||
                   c == QLatin1Char('t') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
        }
        return false;
    }
    default:
        return false;
    }
}

QJsonObject object(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonArray array(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

namespace {

// Texts of this size or more are validated on a worker while Qt's reader reads them, so that the
// strict read takes no longer than the lenient one.
constexpr size_t alongsideBytes = 1024 * 1024;
// The main thread keeps its parser only for texts up to this size (it lives as long as the client);
// the parser of a pool thread goes with the thread, which ends after 30 s without work.
constexpr size_t keptOnMainThreadBytes = 1024 * 1024;

// Why the text is not a JSON object or array under RFC 8259; empty when it is one.
QString validate(const char *text, size_t length, bool padded)
{
    static_assert(maxDepth == int(simdjson::DEFAULT_MAX_DEPTH));
    static_assert(readPadding >= qsizetype(simdjson::SIMDJSON_PADDING));
    thread_local simdjson::dom::parser kept;
    simdjson::dom::parser fresh;
    const QCoreApplication *application = QCoreApplication::instance();
    const bool onMainThread = !application || QThread::currentThread() == application->thread();
    simdjson::dom::parser &parser = onMainThread && length > keptOnMainThreadBytes ? fresh : kept;
    simdjson::dom::element root;
    if (const auto fault = parser.parse(text, length, !padded).get(root))
        return QStringLiteral("Not valid JSON: %1").arg(QString::fromUtf8(simdjson::error_message(fault)));
    if (!root.is_object() && !root.is_array())
        return QStringLiteral("The answer is not a JSON object or array");
    return {};
}

QJsonValue failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

QJsonValue parse(const QByteArray &bytes, QString *error)
{
    const char *text = bytes.constData();
    size_t length = size_t(bytes.size());
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(byteOrderMark)) {
        text += 3;
        length -= 3;
    }
    const bool padded = bytes.capacity() - bytes.size() >= readPadding;

    // simdjson decides whether the text is JSON (Qt's reader also takes "[1.]" or "[\"\a\"]"); Qt's
    // reader builds the values, which costs less than building them from simdjson's document.
    QFuture<QString> validation;
    QString reason;
    if (length >= alongsideBytes)
        validation = QtConcurrent::run(Workers::pool(), validate, text, length, padded);
    else
        reason = validate(text, length, padded);
    if (!reason.isEmpty())
        return failed(error, reason);

    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text, qsizetype(length)), &parseError);
    if (validation.isValid()) {
        // Runs the validation here if no worker has taken it yet.
        validation.waitForFinished();
        reason = validation.result();
        if (!reason.isEmpty())
            return failed(error, reason);
    }
    if (parseError.error != QJsonParseError::NoError)
        return failed(error, parseError.errorString());
    if (error)
        error->clear();
    if (document.isObject())
        return document.object();
    return document.array();
}

namespace {

// The string as a value held as UTF-16, or nothing when it is short or plain ASCII (held as it is).
std::optional<QJsonValue> wideString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() < wideFromChars || QtPrivate::isAscii(text))
        return std::nullopt;
    return QJsonValue(text);
}

// The value with its long strings widened, or nothing when none is: a container that needs no change
// is not copied.
std::optional<QJsonValue> widened(const QJsonValue &value, int depth)
{
    if (value.isString())
        return wideString(value);
    if (depth >= maxDepth)
        return std::nullopt;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        std::optional<QJsonObject> changed;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (auto member = widened(it.value(), depth + 1)) {
                if (!changed)
                    changed = object;
                changed->insert(it.key(), *member);
            }
        }
        return changed ? std::optional<QJsonValue>(*changed) : std::nullopt;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        std::optional<QJsonArray> changed;
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (auto element = widened(array.at(i), depth + 1)) {
                if (!changed)
                    changed = array;
                changed->replace(i, *element);
            }
        }
        return changed ? std::optional<QJsonValue>(*changed) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QJsonValue withWideStrings(const QJsonValue &value)
{
    return widened(value, 0).value_or(value);
}

QByteArray compact(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QJsonArray wrapper{value};
    QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace Json
