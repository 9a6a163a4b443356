#pragma once

#include <QString>

#include <functional>

// The client's debug messages. Most are written as a box naming the source file, the function and
// the line before the message; a few are plain lines.
class DebugLog
{
public:
    static void box(const char *file, const char *function, int line, const QString &message);
    static void line(const QString &message);
    // The text of a box, as written by box().
    static QString boxText(const char *file, const char *function, int line, const QString &message);

    // Tests capture what is written; an empty sink restores the system log.
    using Sink = std::function<void(const QString &)>;
    static void setSink(Sink sink);
};

#define DEBUG_LOG_BOX(message) DebugLog::box(__FILE__, __func__, __LINE__, (message))
