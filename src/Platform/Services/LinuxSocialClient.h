#pragma once

#include "Services/SocialClient.h"

// The social client on Linux, where none of the platforms' applications exists: the share sheet
// opens the public web share pages of Sina Weibo and Qzone (https), mailto: and sms: links for
// e-mail and SMS, and copies the link to the clipboard for WeChat and QQ ("链接已复制"). QQ sign-in
// is not available and says so.
class LinuxSocialClient : public SocialClient
{
public:
    void configure(const Configuration &configuration) override;
    bool handleOpenURL(const QUrl &url) override;
    void presentShareSheet(QWidget *parent, const ShareContent &content, const QStringList &platforms,
                           ShareFiller fill, ShareCompletion completion) override;
    void loginWithQQ(QWidget *parent, LoginCompletion completion) override;
    // The QQ application does not exist for this system.
    bool isQQInstalled() const override { return false; }

    // Shares content to platform as the sheet does after a tap; returns the response code.
    static int share(const QString &platform, const ShareContent &content, const Configuration &configuration,
                     QWidget *window);
    static QString unavailableQQMessage();

private:
    Configuration m_configuration;
};
