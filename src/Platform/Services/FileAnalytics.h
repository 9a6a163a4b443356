#pragma once

#include "Services/Analytics.h"

#include <QHash>

// Analytics on Linux: one line per record appended to "analytics.log" in the data folder (mode
// 0600), fields separated by tabs: the time (UTC, ISO 8601), the kind ("start", "app_version",
// "check_update", "page_begin", "page_end", "event") and its values. A page's end carries the
// milliseconds it was on screen. Nothing goes over the network.
//
// A record that would take the file past maxSize() first moves the file to "analytics.log.1"
// (replacing the older one there), so at most two files of about that size are kept.
class FileAnalytics : public Analytics
{
public:
    static constexpr qint64 kDefaultMaxSize = 1024 * 1024;

    static QString logPath();
    static QString previousLogPath();

    qint64 maxSize() const { return m_maxSize; }
    void setMaxSize(qint64 bytes) { m_maxSize = bytes; }

    void start(const QString &appKey) override;
    void setAppVersion(const QString &version) override;
    void checkUpdate() override;
    void beginLogPageView(const QString &name) override;
    void endLogPageView(const QString &name) override;
    void event(const QString &id, const QVariantMap &attributes = {}) override;

private:
    void write(const QStringList &fields);
    void rotateBefore(qint64 bytesToAdd);

    qint64 m_maxSize = kDefaultMaxSize;
    QString m_version;
    QHash<QString, qint64> m_pageStarts;
};
