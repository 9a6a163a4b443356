#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// The log areas of the platform library; each area of the client declares its own next to its code
// (e.g. lcCommon in Common/Log.h). All are named "newsclient.<area>", so a logging rule such as
// QT_LOGGING_RULES="newsclient.services.info=false" silences one area.
Q_DECLARE_LOGGING_CATEGORY(lcClient) // "newsclient": messages that name no area
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
Q_DECLARE_LOGGING_CATEGORY(lcUI)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcServices)

// The client's debug messages, the one path to the log: every message goes out as an info message of
// its area's logging category (warnings use qCWarning with the same categories). Most are written as
// a box naming the source file, the function and the line before the message; a few are plain lines.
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

    // Tests capture what is written (of the categories that are enabled); an empty sink restores the
    // Qt log.
    using Sink = std::function<void(const QString &)>;
    static void setSink(Sink sink);
};

// DEBUG_LOG_BOX(message) or DEBUG_LOG_BOX(lcCommon(), message).
#define DEBUG_LOG_BOX(...) DebugLog::box(__FILE__, __func__, __LINE__, __VA_ARGS__)
