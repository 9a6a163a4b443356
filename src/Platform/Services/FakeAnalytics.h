/*
 * Stands in for the analytics client in tests by recording each call in public fields that a test
 * reads back. Page names are kept in the order begun and ended, together with the pages still
 * open.
 */
#pragma once

#include "Services/Analytics.h"

#include <QList>
#include <QStringList>

// Analytics for tests: records every call.
class FakeAnalytics : public Analytics
{
public:
    struct Event
    {
        QString id;
        QVariantMap attributes;
    };

    void start(const QString &appKey) override
    {
        started = true;
        this->appKey = appKey;
    }
    void setAppVersion(const QString &version) override { appVersion = version; }
    void checkUpdate() override { ++updateChecks; }
    void beginLogPageView(const QString &name) override
    {
        begun << name;
        openPages << name;
    }
    void endLogPageView(const QString &name) override
    {
        ended << name;
        // removeOne drops only the first matching name, so a page begun twice stays open until it
        // is ended twice, and ending a page never begun leaves openPages unchanged.
        openPages.removeOne(name);
    }
    void event(const QString &id, const QVariantMap &attributes = {}) override
    {
        events.append({id, attributes});
    }

    bool started = false;
    QString appKey;
    QString appVersion;
    int updateChecks = 0;
    QStringList begun;
    QStringList ended;
    QStringList openPages; // begun and not yet ended
    QList<Event> events;
};
