#pragma once

#include <QStringList>

// Collects what the client writes to its debug log (DebugLog) while it lives; the system log gets the
// messages again once it is gone.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;
    // Every line written so far, joined by line breaks.
    QString all() const { return lines.join(QLatin1Char('\n')); }
};
