/*
 * Records analytics as tab-separated lines appended to a log file. Each public call builds a list
 * of fields and hands it to write(), which puts the current UTC time first and blanks out tabs and
 * line breaks in every field. If the record would take the file past m_maxSize, the file is first
 * moved aside. Page views are paired by name through m_pageStarts, which holds the Scheduler time
 * each page began.
 */
#include "FileAnalytics.h"

#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Tabs and line breaks would split a record: they become blanks.
QString field(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}
} // namespace

QString FileAnalytics::logPath()
{
    return DataFolder::filePath(DataFolder::ClientFile::AnalyticsLog);
}

QString FileAnalytics::previousLogPath()
{
    return DataFolder::filePath(DataFolder::ClientFile::PreviousAnalyticsLog);
}

void FileAnalytics::start(const QString &appKey)
{
    Q_UNUSED(appKey)
    write({QStringLiteral("start")});
}

void FileAnalytics::setAppVersion(const QString &version)
{
    m_version = version;
    write({QStringLiteral("app_version"), version});
}

void FileAnalytics::checkUpdate()
{
    // No update service here: the check is only recorded.
    write({QStringLiteral("check_update"), m_version});
}

void FileAnalytics::beginLogPageView(const QString &name)
{
    m_pageStarts.insert(name, Scheduler::elapsed());
    write({QStringLiteral("page_begin"), name});
}

void FileAnalytics::endLogPageView(const QString &name)
{
    const auto start = m_pageStarts.constFind(name);
    // An end with no matching begin reports 0; a begin at elapsed 1000 and an end at 3500 report
    // 2500.
    const qint64 duration = start == m_pageStarts.cend() ? 0 : Scheduler::elapsed() - *start;
    m_pageStarts.remove(name);
    write({QStringLiteral("page_end"), name, QString::number(duration)});
}

void FileAnalytics::event(const QString &id, const QVariantMap &attributes)
{
    const QByteArray json =
        QJsonDocument(QJsonObject::fromVariantMap(attributes)).toJson(QJsonDocument::Compact);
    write({QStringLiteral("event"), id, QString::fromUtf8(json)});
}

void FileAnalytics::rotateBefore(qint64 bytesToAdd)
{
    const qint64 size = QFileInfo(logPath()).size();
    // A missing or empty file is never moved aside, so a single record larger than m_maxSize is
    // still written. With the 1048576 default, a 1048500-byte file and a 100-byte record total
    // 1048600, so the file is moved aside first.
    if (size == 0 || size + bytesToAdd <= m_maxSize)
        return;
    QFile::remove(previousLogPath());
    if (!QFile::rename(logPath(), previousLogPath()))
        DebugLog::line(lcServices(), QStringLiteral("analytics: cannot move %1 aside").arg(logPath()));
}

void FileAnalytics::write(const QStringList &fields)
{
    QStringList line{Scheduler::now().toUTC().toString(Qt::ISODateWithMs)};
    for (const QString &f : fields)
        line << field(f);
    const QByteArray record = line.join(QLatin1Char('\t')).toUtf8() + '\n';
    rotateBefore(record.size());
    // Made with owner-only access from the start; an existing file keeps its mode. A FIFO, device or
    // link in its place is never opened through.
    if (!DataFolder::appendToRegularFile(logPath(), record))
        DebugLog::line(lcServices(), QStringLiteral("analytics: cannot write %1").arg(logPath()));
}
