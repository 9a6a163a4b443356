#pragma once

#include <QString>
#include <QVariantMap>

// The usage analytics client: page views (begun when a screen appears, ended when it disappears),
// events, the app version and the update check.
class Analytics
{
public:
    virtual ~Analytics() = default;

    virtual void start(const QString &appKey) = 0; // the key is never logged
    virtual void setAppVersion(const QString &version) = 0;
    virtual void checkUpdate() = 0;
    virtual void beginLogPageView(const QString &name) = 0;
    virtual void endLogPageView(const QString &name) = 0;
    virtual void event(const QString &id, const QVariantMap &attributes = {}) = 0;
};
