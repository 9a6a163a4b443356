#pragma once

#include "Services/PushClient.h"

class QLocalServer;
class QLocalSocket;

// The push client on Linux. start() opens the local socket (PushClient::socketPath(), reachable by
// this user only; a peer of another user is refused); each connection carries one JSON object
// followed by a newline and gets "OK" or "ERR" back. The device token is 32 random bytes made once
// per install and kept in the data folder ("push-token", mode 0600). Aliases, receipts and clicks
// have no service to go to here: they are logged (the payload's type only).
class LocalPushClient : public PushClient
{
    Q_OBJECT
public:
    explicit LocalPushClient(QObject *parent = nullptr);
    ~LocalPushClient() override;

    void start(const QString &appKey) override;
    void registerForRemoteNotifications(NotificationTypes types,
                                        const QList<NotificationCategory> &categories = {}) override;
    void registerDeviceToken(const QByteArray &token) override;
    void setAlias(const QString &alias, const QString &type) override;
    void removeAlias(const QString &alias, const QString &type) override;
    void handleRemoteNotification(const QVariantMap &payload) override;
    void reportClick(const QVariantMap &payload) override;
    void setAutoAlert(bool enabled) override;

    // The install's device token (made and stored on first use).
    static QByteArray deviceToken();
    bool isListening() const;
    NotificationTypes registeredTypes() const { return m_types; }
    QList<NotificationCategory> registeredCategories() const { return m_categories; }
    bool autoAlert() const { return m_autoAlert; }

private:
    bool listen(QString *error);
    void acceptConnections();
    void readPayload(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    NotificationTypes m_types;
    QList<NotificationCategory> m_categories;
    bool m_autoAlert = true;
};
