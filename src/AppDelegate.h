#pragma once

#include "ClientOptions.h"
#include "UI/Window.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

// Assembles the client: the launch sequence, the window with its root tab bar screen, the URL
// callbacks of the social client, push registration and the handling of push payloads.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // The launch option that carries the push payload the client was started for.
    static inline const QString kLaunchOptionsRemoteNotificationKey = QStringLiteral("remoteNotification");
    // The delay of a launch payload while the launch image is shown.
    static constexpr int kLaunchPayloadDelayMs = 4000;
    // The delay of the app-version report and the update check.
    static constexpr int kAnalyticsReportDelayMs = 10000;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence with the command line's options (the data folder is already set);
    // launchOptions may carry a push payload under kLaunchOptionsRemoteNotificationKey. Always true.
    bool didFinishLaunching(const ClientOptions &options = {}, const QVariantMap &launchOptions = {});

    // The application window (with QXTabBarViewController as its root), once launched.
    Window *window() const { return m_window; }

    // A second start on the same data folder handed over its arguments: the window comes to the front.
    void activate(const QStringList &arguments);

    // A URL that QQ, WeChat or Sina Weibo opened the client with: handed to the social client, whose
    // answer is returned.
    bool openURL(const QUrl &url);

    // Push registration and payloads (connected to the push client by the launch sequence).
    void didRegisterForRemoteNotifications(const QByteArray &deviceToken);
    void didFailToRegisterForRemoteNotifications(const QString &error);
    void didReceiveRemoteNotification(const QVariantMap &payload);
    // Handles a payload: an alert for "news" and "garrison", a refresh of the session for
    // "orderMessage", then always the push client's receipt.
    void recivedRemoteNotification(const QVariantMap &payload);

    // The news item a "news" payload opens: the payload, without a "url" that is not http(s).
    static QVariantMap newsItemFromPayload(const QVariantMap &payload);

private:
    void setUpURLCache();
    void setUpPush();
    void setUpAppearance();
    void showPushAlert(const QVariantMap &payload, std::function<void()> onConfirm);

    QPointer<Window> m_window;
};
