/*
 * Checks whether JSON text can hold a value, and writes arrays as JSON text. writeError walks the
 * value depth-first and answers the first number JSON cannot hold that it meets.
 * jsonStringWithPrettyPrint runs that check before handing the array to QJsonDocument, so a bad
 * number gives the logged "[]" instead of a silent null in the output.
 */
#include "NSArray+JSON.h"

#include "Common/Log.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Json {

QString writeError(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return QStringLiteral("Invalid number value (NaN) in JSON write");
        if (std::isinf(number))
            return QStringLiteral("Invalid number value (infinite) in JSON write");
        return {};
    }
    // Arrays and objects recurse element by element and stop at the first error, so a NaN nested
    // three levels down is still reported.
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            QString error = writeError(element);
            if (!error.isEmpty())
                return error;
        }
        return {};
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            QString error = writeError(it.value());
            if (!error.isEmpty())
                return error;
        }
        return {};
    }
    default:
        return {};
    }
}

QString jsonStringWithPrettyPrint(const QJsonArray &array, bool prettyPrint)
{
    const QString error = writeError(array);
    if (!error.isEmpty()) {
        DebugLog::line(lcCommon(), QStringLiteral("NSArray+JSON error: %1").arg(error));
        return QStringLiteral("[]");
    }
    return QString::fromUtf8(
        QJsonDocument(array).toJson(prettyPrint ? QJsonDocument::Indented : QJsonDocument::Compact));
}

} // namespace Json
