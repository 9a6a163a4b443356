#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The push notification client: a device token per install, registration with notification types
// and action categories, an alias (the signed-in user's id), receipts and click reports. Incoming
// payloads arrive as didReceiveRemoteNotification().
//
// The Linux implementation (LocalPushClient) receives payloads through a local socket that only the
// same user can reach; `newsclient --push FILE` hands a payload file to the running client through
// deliver().
class PushClient : public QObject
{
    Q_OBJECT
public:
    enum NotificationType { Badge = 0x1, Sound = 0x2, Alert = 0x4 };
    Q_DECLARE_FLAGS(NotificationTypes, NotificationType)

    struct NotificationAction
    {
        QString identifier;
        QString title;
        bool foreground = false; // activates the client in the foreground
        bool destructive = false;
        bool authenticationRequired = false;
    };
    struct NotificationCategory
    {
        QString identifier;
        QList<NotificationAction> actions;
    };

    // The largest payload the channel carries, in its compact JSON form (without the newline).
    static constexpr qint64 kMaxPayloadBytes = 64 * 1024;

    using QObject::QObject;

    // Starts the client with the service application key (never logged).
    virtual void start(const QString &appKey) = 0;
    // Asks for a device token; didRegisterForRemoteNotifications() or
    // didFailToRegisterForRemoteNotifications() follows on a later pass of the main loop.
    virtual void registerForRemoteNotifications(NotificationTypes types,
                                                const QList<NotificationCategory> &categories = {}) = 0;
    // The token that didRegisterForRemoteNotifications() gave, handed back by the application.
    virtual void registerDeviceToken(const QByteArray &token) = 0;
    virtual void setAlias(const QString &alias, const QString &type) = 0;
    virtual void removeAlias(const QString &alias, const QString &type) = 0;
    // The receipt of a payload the application has handled.
    virtual void handleRemoteNotification(const QVariantMap &payload) = 0;
    // Reports that the user opened the payload.
    virtual void reportClick(const QVariantMap &payload) = 0;
    // Whether the client shows its own alert for payloads received while the application runs.
    virtual void setAutoAlert(bool enabled) = 0;

    // The local socket of the client of the current data folder: "newsclient.socket" in the data
    // folder itself, so that a sender finds the client whatever its environment (XDG_RUNTIME_DIR,
    // TMPDIR) says. When that path is too long for a socket address, the same file is named through
    // this process's descriptor of the folder ("/proc/self/fd/<n>/newsclient.socket"). Makes the data
    // folder; empty (no push, and why in error) when it cannot be made. Both ends of the channel talk
    // only to a process of this user (SO_PEERCRED).
    static QString socketPath(QString *error = nullptr);
    // The same path without making anything: empty (and why in error) when there is no data folder.
    static QString channelPath(QString *error = nullptr);
    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);
    // Hands the arguments of a second start to the client running on the current data folder, which
    // raises its window (activationRequested()); false (and why in error) when no client takes them.
    // Makes nothing on disk.
    // Waits up to waitMs for a client that is still starting.
    static bool activateRunningClient(const QStringList &arguments, QString *error = nullptr,
                                      int waitMs = 5000);
    // Sends the JSON object in payloadFile to the running client; false (and why in error) when the
    // file is not a JSON object or no client takes it ("no client is running on DIR"). The file may
    // be a pipe or a terminal (/dev/stdin): opening never waits for a writer, at most a payload
    // file's size is read, and a source that sends no end within a few seconds is given up. Makes
    // nothing on disk. Blocks for at most a few seconds.
    static bool deliver(const QString &payloadFile, QString *error = nullptr);
    // The "NotificationType" of a payload, for log lines (payloads themselves are never logged).
    static QString typeOf(const QVariantMap &payload);
    // The start of a channel line that hands over a second start's arguments (a JSON array follows).
    static QByteArray activationPrefix();

signals:
    void didRegisterForRemoteNotifications(const QByteArray &deviceToken);
    void didFailToRegisterForRemoteNotifications(const QString &error);
    void didReceiveRemoteNotification(const QVariantMap &payload);
    // A second start on the same data folder handed over its arguments.
    void activationRequested(const QStringList &arguments);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PushClient::NotificationTypes)
