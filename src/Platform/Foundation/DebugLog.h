#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// The log areas of the platform library; each area of the client declares its own next to its code
// (e.g. lcCommon in Common/Log.h), debug off by default (QtInfoMsg). All are "newsclient.<area>": a rule
// turns debug on for all (QT_LOGGING_RULES="newsclient*.debug=true") or one area; warnings stay on.
Q_DECLARE_LOGGING_CATEGORY(lcClient) // "newsclient": messages that name no area
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
Q_DECLARE_LOGGING_CATEGORY(lcUI)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcServices)

// The client's debug messages, the one path to the log: every message goes out as a debug message of
// its area's category, so a healthy run writes nothing (warnings, one line each, use qCWarning with the
// same categories). Most are boxes naming the source file, function and line; a few are plain lines.
class DebugLog
{
public:
    static void box(const char *file, const char *function, int line, const QLoggingCategory &category,
                    const QString &message);
    static void box(const char *file, const char *function, int line, const QString &message)
    {
        box(file, function, line, lcClient(), message);
    }
    static void line(const QLoggingCategory &category, const QString &message);
    static void line(const QString &message) { line(lcClient(), message); }
    // The text of a box, as written by box().
    static QString boxText(const char *file, const char *function, int line, const QString &message);

    // Tests capture every message, whatever the logging rules say; an empty sink restores the
    // Qt log.
    using Sink = std::function<void(const QString &)>;
    static void setSink(Sink sink);
};

// DEBUG_LOG_BOX(message) or DEBUG_LOG_BOX(lcCommon(), message).
#define DEBUG_LOG_BOX(...) DebugLog::box(__FILE__, __func__, __LINE__, __VA_ARGS__)
