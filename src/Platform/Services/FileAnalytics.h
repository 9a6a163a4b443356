#pragma once

#include "Services/Analytics.h"

#include <QHash>

// Analytics on Linux: one line per record appended to "analytics.log" in the data folder (mode
// 0600), fields separated by tabs: the time (UTC, ISO 8601), the kind ("start", "app_version",
// "check_update", "page_begin", "page_end", "event") and its values. A page's end carries the
// milliseconds it was on screen. Nothing goes over the network.
class FileAnalytics : public Analytics
{
public:
    static QString logPath();

    void start(const QString &appKey) override;
    void setAppVersion(const QString &version) override;
    void checkUpdate() override;
    void beginLogPageView(const QString &name) override;
    void endLogPageView(const QString &name) override;
    void event(const QString &id, const QVariantMap &attributes = {}) override;

private:
    void write(const QStringList &fields);

    QString m_version;
    QHash<QString, qint64> m_pageStarts;
};
