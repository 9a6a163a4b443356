/*
 * Routes the client's debug messages either to a test sink or to Qt's log as debug messages of a
 * category. box() wraps the message in a framed block giving the source file's base name, the
 * function and the line, and line() passes the text as it is. A set sink takes every message,
 * whatever the category's debug setting.
 */
#include "DebugLog.h"

#include <QDebug>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcClient, "newsclient", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFoundation, "newsclient.foundation", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUI, "newsclient.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "newsclient.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServices, "newsclient.services", QtInfoMsg)

namespace {
// A function-local static is built at its first call, so a sink set from any file's startup code
// finds it constructed.
DebugLog::Sink &sink()
{
    static DebugLog::Sink s;
    return s;
}

void write(const QLoggingCategory &category, const char *file, int line, const char *function,
           const QString &text)
{
    // The sink wins over the category filter; with none, nothing is written unless the category
    // has debug on, which it does not by default.
    if (sink())
        sink()(text);
    else if (category.isDebugEnabled())
        QMessageLogger(file, line, function, category.categoryName()).debug().noquote() << text;
}
} // namespace

QString DebugLog::boxText(const char *file, const char *function, int line, const QString &message)
{
    // fileName() keeps only the last path component of __FILE__. The message is substituted last,
    // so a "%1" inside it stays as it is.
    return QStringLiteral(
               "\n┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓\n文件:    %1\n方法:    %2\n行数:    %3\n信息:    %4\n"
               "┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛")
        .arg(QFileInfo(QString::fromUtf8(file)).fileName(), QString::fromUtf8(function))
        .arg(line)
        .arg(message);
}

void DebugLog::box(const char *file, const char *function, int line, const QLoggingCategory &category,
                   const QString &message)
{
    write(category, file, line, function, boxText(file, function, line, message));
}

void DebugLog::line(const QLoggingCategory &category, const QString &message)
{
    // With no file, line or function given, a plain line carries no source position into the Qt
    // log.
    write(category, nullptr, 0, nullptr, message);
}

void DebugLog::setSink(Sink s)
{
    // An empty std::function tests false in write(), so setting one restores the Qt log.
    sink() = std::move(s);
}
