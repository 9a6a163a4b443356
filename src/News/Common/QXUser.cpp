#include "QXUser.h"

QXUser *QXUser::sharedInstance()
{
    static QXUser *user = new QXUser; // lives for the whole process
    return user;
}

QXUser::QXUser() = default;

void QXUser::setUid(const QString &uid)
{
    m_uid = uid;
    emit uidChanged();
}

void QXUser::setToken(const QString &token)
{
    m_token = token;
    emit tokenChanged();
}

void QXUser::setName(const QString &name)
{
    m_name = name;
    emit nameChanged();
}

void QXUser::setAvatar(const QString &avatar)
{
    m_avatar = avatar;
    emit avatarChanged();
}

void QXUser::setMessages(const QString &messages)
{
    m_messages = messages;
    emit messagesChanged();
}

void QXUser::setPoints(qint64 points)
{
    m_points = points;
    emit pointsChanged();
}

void QXUser::setNewOrderMessageCount(qint64 count)
{
    m_newOrderMessageCount = count;
    emit newOrderMessageCountChanged();
}

void QXUser::setNewTaskMessageCount(qint64 count)
{
    m_newTaskMessageCount = count;
    emit newTaskMessageCountChanged();
}

void QXUser::updateUserInfo()
{
    // To be completed with the points and message-count requests; the push handling already calls it.
}
