#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// The social sign-in and sharing client: a share sheet for WeChat (session and timeline), QQ,
// Qzone, Sina Weibo, SMS and e-mail, QQ sign-in and the URL callbacks of those platforms.
//
// Platform names: "wxsession", "wxtimeline", "qq", "qzone", "sina", "sms", "email".
// A finished share or sign-in answers with a response code; 200 (Success) means it went through.
class SocialClient
{
public:
    enum ResponseCode { Success = 200, Cancelled = 499, Failed = 500, Unavailable = 503 };

    struct Configuration
    {
        QString appKey; // never logged
        QString wechatAppId;
        QString wechatSecret; // never logged
        QString qqAppId;
        QString qqAppKey; // never logged
        QUrl shareUrl;    // the link WeChat and QQ shares carry when the content has none
        QUrl redirectUrl; // Sina Weibo's redirect address
        bool qqWebSignIn = true;
    };
    struct ShareContent
    {
        QString title;
        QString text;
        QUrl url;
        QString image; // a picture name of the resources
    };
    struct Account
    {
        QString userId;
        QString accessToken;
        QString userName;
    };
    struct Response
    {
        int responseCode = Failed;
        QString message;
        Account account; // for a sign-in with code 200
    };

    // Fills the content for the chosen platform before it is shared (the sheet passes a copy).
    using ShareFiller = std::function<void(const QString &platform, ShareContent &content)>;
    // Called once when the sheet is done: the platform chosen (empty when cancelled) and the code.
    using ShareCompletion = std::function<void(const QString &platform, int responseCode)>;
    using LoginCompletion = std::function<void(const Response &response)>;

    virtual ~SocialClient() = default;

    static QStringList allPlatforms();
    // The Chinese label of a platform in the share sheet (微信好友, 微信朋友圈, ...).
    static QString platformTitle(const QString &platform);

    virtual void configure(const Configuration &configuration) = 0;
    // A URL that a platform's application opened the client with; true when it was for this client.
    virtual bool handleOpenURL(const QUrl &url) = 0;
    // Shows the share sheet over parent's window with the given platforms (all when empty).
    virtual void presentShareSheet(QWidget *parent, const ShareContent &content, const QStringList &platforms,
                                   ShareFiller fill, ShareCompletion completion) = 0;
    // Signs in with QQ; completion gets code 200 and the account, or another code and a message.
    virtual void loginWithQQ(QWidget *parent, LoginCompletion completion) = 0;
    // Whether the QQ application is installed, which the QQ sign-in rows are offered for.
    virtual bool isQQInstalled() const = 0;
};
