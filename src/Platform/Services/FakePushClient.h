#pragma once

#include "Services/PushClient.h"

#include <QPair>

// A push client for tests: records what it is asked and answers on command.
class FakePushClient : public PushClient
{
    Q_OBJECT
public:
    using PushClient::PushClient;

    void start(const QString &appKey) override
    {
        started = true;
        this->appKey = appKey;
    }
    void registerForRemoteNotifications(NotificationTypes types,
                                        const QList<NotificationCategory> &categories = {}) override
    {
        // Every call is counted, so a test can spot a repeated registration; the types and
        // categories keep only those of the latest call.
        ++registrations;
        registeredTypes = types;
        registeredCategories = categories;
    }
    void registerDeviceToken(const QByteArray &token) override { deviceTokens << token; }
    void setAlias(const QString &alias, const QString &type) override { aliases << qMakePair(alias, type); }
    void removeAlias(const QString &alias, const QString &type) override
    {
        removedAliases << qMakePair(alias, type);
    }
    void handleRemoteNotification(const QVariantMap &payload) override { receipts << payload; }
    void reportClick(const QVariantMap &payload) override { clicks << payload; }
    void setAutoAlert(bool enabled) override { autoAlert = enabled; }

    // Commands: answer a registration, or deliver a payload as if it came from the service.
    void completeRegistration(const QByteArray &token) { emit didRegisterForRemoteNotifications(token); }
    void failRegistration(const QString &error) { emit didFailToRegisterForRemoteNotifications(error); }
    void receive(const QVariantMap &payload) { emit didReceiveRemoteNotification(payload); }

    bool started = false;
    QString appKey;
    int registrations = 0;
    NotificationTypes registeredTypes;
    QList<NotificationCategory> registeredCategories;
    QList<QByteArray> deviceTokens;
    QList<QPair<QString, QString>> aliases;        // (alias, type)
    QList<QPair<QString, QString>> removedAliases; // (alias, type)
    QList<QVariantMap> receipts;
    QList<QVariantMap> clicks;
    // Stays true until setAutoAlert() is called, so a test can read the default without a call.
    bool autoAlert = true;
};
