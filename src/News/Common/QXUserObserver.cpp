/*
 * Each time a watched user's uid changes while that user reports being logged in, this refreshes
 * the user's info and sends the check-in call.
 */
#include "QXUserObserver.h"

#include "QXUser.h"

QXUserObserver *QXUserObserver::sharedInstance()
{
    static QXUserObserver *observer = new QXUserObserver; // lives for the whole process, holds nothing
    return observer;
}

void QXUserObserver::observe(QXUser *user)
{
    connect(user, &QXUser::uidChanged, this, [this, user] { uidChanged(user); });
}

void QXUserObserver::uidChanged(QXUser *user)
{
    if (!user->getIsLoged())
        return;
    user->updateUserInfo();
    user->qiandao();
}
