#include "DebugLog.h"

#include <QDebug>
#include <QFileInfo>

namespace {
DebugLog::Sink &sink()
{
    static DebugLog::Sink s;
    return s;
}

void write(const QString &text)
{
    if (sink())
        sink()(text);
    else
        qInfo().noquote() << text;
}
} // namespace

QString DebugLog::boxText(const char *file, const char *function, int line, const QString &message)
{
    return QStringLiteral(
               "\n┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓\n文件:    %1\n方法:    %2\n行数:    %3\n信息:    %4\n"
               "┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛")
        .arg(QFileInfo(QString::fromUtf8(file)).fileName(), QString::fromUtf8(function))
        .arg(line)
        .arg(message);
}

void DebugLog::box(const char *file, const char *function, int line, const QString &message)
{
    write(boxText(file, function, line, message));
}

void DebugLog::line(const QString &message)
{
    write(message);
}

void DebugLog::setSink(Sink s)
{
    sink() = std::move(s);
}
