#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Lenient reads of the values of JSON answers, as the screens read them: a value of the wrong type
// reads as zero, empty or false instead of failing, so one odd field never stops a whole screen.
namespace Json {

// "%@" of a value: a string as it is, a number as its decimal text ("12", "1.5"), a bool as "1" or
// "0"; null and a missing value give an empty text.
QString string(const QJsonValue &value);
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

// Parses JSON text; an empty value (undefined) when it does not parse.
QJsonValue parse(const QByteArray &bytes);
// Compact JSON text of an object or an array (other values are wrapped by nothing: "null", numbers...).
QByteArray compact(const QJsonValue &value);

} // namespace Json
