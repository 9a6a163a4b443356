#pragma once

#include <QObject>
#include <QString>

// The user session: who is signed in, the point balance and the counts of new order and task
// messages. One shared object (sharedInstance()); screens watch its properties through the NOTIFY
// signals, which every setter emits, also when the value does not change.
//
// For now the session only holds its values: it is not yet stored on disk, refreshed on a timer or
// refreshed after a sign-in.
class QXUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString avatar READ avatar WRITE setAvatar NOTIFY avatarChanged)
    Q_PROPERTY(QString messages READ messages WRITE setMessages NOTIFY messagesChanged)
    Q_PROPERTY(qint64 points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(qint64 newOrderMessageCount READ newOrderMessageCount WRITE setNewOrderMessageCount NOTIFY
                   newOrderMessageCountChanged)
    Q_PROPERTY(qint64 newTaskMessageCount READ newTaskMessageCount WRITE setNewTaskMessageCount NOTIFY
                   newTaskMessageCountChanged)
    Q_PROPERTY(bool isLoged READ getIsLoged NOTIFY tokenChanged)
public:
    static QXUser *sharedInstance();

    QString uid() const { return m_uid; }
    void setUid(const QString &uid);
    QString token() const { return m_token; }
    void setToken(const QString &token);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString avatar() const { return m_avatar; }
    void setAvatar(const QString &avatar);
    QString messages() const { return m_messages; }
    void setMessages(const QString &messages);
    qint64 points() const { return m_points; }
    void setPoints(qint64 points);
    qint64 newOrderMessageCount() const { return m_newOrderMessageCount; }
    void setNewOrderMessageCount(qint64 count);
    qint64 newTaskMessageCount() const { return m_newTaskMessageCount; }
    void setNewTaskMessageCount(qint64 count);

    // Whether a user is signed in: the token is set and not empty.
    bool getIsLoged() const { return !m_token.isEmpty(); }

    // Refreshes the points and the message counts from the services.
    void updateUserInfo();

signals:
    void uidChanged();
    void tokenChanged();
    void nameChanged();
    void avatarChanged();
    void messagesChanged();
    void pointsChanged();
    void newOrderMessageCountChanged();
    void newTaskMessageCountChanged();

private:
    QXUser();

    QString m_uid;
    QString m_token;
    QString m_name;
    QString m_avatar;
    QString m_messages;
    qint64 m_points = 0;
    qint64 m_newOrderMessageCount = 0;
    qint64 m_newTaskMessageCount = 0;
};
