#pragma once

#include <QObject>

class QXUser;

// Watches the session's user id: each time it is set while a token is set (a sign-in), the session
// refreshes its points and message counts and sends the daily check-in. A sign-out (token cleared
// first) sends nothing.
class QXUserObserver : public QObject
{
    Q_OBJECT
public:
    static QXUserObserver *sharedInstance();

    // Starts watching the session (called once per session object, when it is made).
    void observe(QXUser *user);

private:
    QXUserObserver() = default;
    void uidChanged(QXUser *user);
};
