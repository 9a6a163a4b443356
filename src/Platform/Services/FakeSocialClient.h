#pragma once

#include "Services/SocialClient.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// A social client for tests: records configuration, URLs, shares and sign-ins, and finishes them on
// command.
class FakeSocialClient : public SocialClient
{
public:
    struct Share
    {
        QPointer<QWidget> parent;
        ShareContent content;
        QStringList platforms;
        ShareFiller fill;
        ShareCompletion completion;
    };

    void configure(const Configuration &configuration) override
    {
        configured = true;
        this->configuration = configuration;
    }
    bool handleOpenURL(const QUrl &url) override
    {
        openedUrls << url;
        return handlesUrls;
    }
    void presentShareSheet(QWidget *parent, const ShareContent &content, const QStringList &platforms,
                           ShareFiller fill, ShareCompletion completion) override
    {
        shares.append({parent, content, platforms, std::move(fill), std::move(completion)});
    }
    void loginWithQQ(QWidget *parent, LoginCompletion completion) override
    {
        loginParents << parent;
        pendingLogins << std::move(completion);
    }
    bool isQQInstalled() const override { return qqInstalled; }

    // Finishes the last share as if the user chose platform and the share ended with code: the
    // caller's filler runs on a copy of the content, which is returned (and kept in filled).
    ShareContent finishShare(const QString &platform, int code = Success)
    {
        if (shares.isEmpty())
            return {};
        const Share share = shares.last();
        ShareContent content = share.content;
        if (share.fill)
            share.fill(platform, content);
        filled << content;
        if (share.completion)
            share.completion(platform, code);
        return content;
    }
    // Answers the oldest QQ sign-in.
    void answerQQLogin(const Response &response)
    {
        if (pendingLogins.isEmpty())
            return;
        const LoginCompletion completion = pendingLogins.takeFirst();
        if (completion)
            completion(response);
    }

    bool configured = false;
    Configuration configuration;
    bool handlesUrls = false;
    QList<QUrl> openedUrls;
    QList<Share> shares;
    QList<ShareContent> filled;
    QList<LoginCompletion> pendingLogins;
    QList<QPointer<QWidget>> loginParents;
    bool qqInstalled = false;
};
