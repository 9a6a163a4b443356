#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

// Lenient reads of the values of JSON answers, as the screens read them: a value of the wrong type
// reads as zero, empty or false instead of failing, so one odd field never stops a whole screen.
namespace Json {

// "%@" of a value: a string as it is, a number as its decimal text ("12", "1.5"), a bool as "1" or
// "0"; null and a missing value give an empty text.
QString string(const QJsonValue &value);
// string() of a row's field, for rows kept as variant maps.
QString string(const QVariantMap &row, const QString &key);
// integerValue: a number truncated, a string's leading integer ("12" -> 12, " 7abc" -> 7, "x" -> 0),
// a bool 1 or 0, anything else 0.
qint64 integer(const QJsonValue &value);
// doubleValue: like integer() for floating point.
double number(const QJsonValue &value);
// boolValue: a number is true when non-zero; a string when it starts with Y, y, T, t or a digit 1-9
// (after leading blanks and zeros); anything else false.
bool boolean(const QJsonValue &value);
// The value as an object or an array, or an empty one when it is something else.
QJsonObject object(const QJsonValue &value);
QJsonArray array(const QJsonValue &value);

// Parses JSON text strictly (RFC 8259) into an object or an array: valid UTF-8, no control
// character inside a string, only the escapes of the grammar, numbers as the grammar writes them,
// nothing after the value. One leading byte-order mark is ignored. Within the limits a reader may
// set: at most maxDepth levels of nesting, integers within 64 bits, numbers within a double's range,
// no lone UTF-16 surrogates. Anything else (a bare scalar included) gives an empty value (undefined)
// and, when error is given, the reason in it.
//
// simdjson validates the text and Qt's reader builds the values: that costs less than building
// them from simdjson's document, and Qt's reader alone also accepts text that is not JSON ("[1.]",
// "[\"\a\"]"). A text of 1 MiB or more is validated on a worker thread while Qt reads it. A
// QByteArray whose capacity leaves readPadding bytes after its end is validated in place; any other
// is copied once.
inline constexpr int maxDepth = 1024;
inline constexpr qsizetype readPadding = 64;
QJsonValue parse(const QByteArray &bytes, QString *error = nullptr);
// The value with every string of at least wideFromChars characters outside ASCII held as UTF-16. Qt
// keeps a string read from JSON text as its UTF-8 bytes and converts it at each read, which for long
// texts costs the main thread milliseconds per read; a large answer, read on a worker, is given this
// form there, so that the screens' reads only copy.
inline constexpr qsizetype wideFromChars = 1024;
QJsonValue withWideStrings(const QJsonValue &value);
// Compact JSON text of an object or an array (other values are wrapped by nothing: "null", numbers...).
QByteArray compact(const QJsonValue &value);

} // namespace Json
