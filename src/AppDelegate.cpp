#include "AppDelegate.h"

#include "Common/APIClient.h"
#include "Common/LaunchImageManager.h"
#include "Common/QXCommon.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "Common/UIAlertView+BlockExtensions.h"

#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "Network/ImageLoader.h"
#include "Network/NetworkActivityIndicator.h"
#include "Network/WebAddress.h"
#include "Services/Analytics.h"
#include "Services/PushClient.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/AlertView.h"
#include "UI/Font.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationItem.h"
#include "UI/StatusBar.h"
#include "UI/Translations.h"
#include "UI/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

namespace {
Q_LOGGING_CATEGORY(lcApp, "newsclient.app", QtInfoMsg) // debug off unless a rule turns it on

const QColor kDarkBar(40, 32, 73);

// The client's icon: the desktop theme's, else the one built in.
QIcon applicationIcon()
{
    return QIcon::fromTheme(QStringLiteral(NEWSCLIENT_APP_ID), QIcon(QStringLiteral(":/app/newsclient.svg")));
}

QString stringValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppDelegate::~AppDelegate()
{
    delete m_window;
}

bool AppDelegate::didFinishLaunching(const ClientOptions &options, const QVariantMap &launchOptions)
{
    // Every text is drawn in the client's family (sizes are set per use, in pixels).
    Font::useClientFamily();
    Translations::installToolkit();

    // The exchange key of this run, when a key file is given (the demo's run script makes one).
    Settings::useExchangeKeyFile(options.exchangeKeyFile);

    // The offer-wall device profile (DeviceModel) is made when an offer wall first asks for it: its
    // device-id writes have no place on the way to the first list.

    // Requests in flight show the network activity mark in the status bar.
    connect(&NetworkActivityIndicator::instance(), &NetworkActivityIndicator::activeChanged, this,
            [](bool active) { StatusBar::setNetworkActivityIndicatorVisible(active); });
    StatusBar::setNetworkActivityIndicatorVisible(NetworkActivityIndicator::instance().isActive());

    setUpURLCache();

    Analytics *analytics = Services::analytics();
    analytics->start(Settings::serviceAppKey());
    Scheduler::after(
        kAnalyticsReportDelayMs,
        [] {
            Analytics *analytics = Services::analytics();
            analytics->setAppVersion(QCoreApplication::applicationVersion());
            analytics->checkUpdate();
        },
        this);

    SocialClient::Configuration social;
    social.appKey = Settings::serviceAppKey();
    social.wechatAppId = Settings::wechatAppId();
    social.wechatSecret = Settings::wechatSecret();
    social.qqAppId = Settings::qqAppId();
    social.qqAppKey = Settings::qqAppKey();
    social.shareUrl = QUrl(Settings::storeUrl());
    social.redirectUrl = QUrl(Settings::host(Settings::Host::Web));
    social.qqWebSignIn = true;
    Services::social()->configure(social);

    setUpPush();
    setUpAppearance();

    // The window and its root screen (made after the appearance, which new bars copy).
    delete m_window;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : Window::kDefaultSize;
    m_window = new Window(options.windowSize.isValid() ? options.windowSize
                                                       : Window::sizeForAvailableSpace(available));
    m_window->setWindowIcon(applicationIcon());
    m_window->updateWindowTitle();
    m_window->setRootViewController(new QXTabBarViewController);
    m_window->makeKeyAndVisible();

    const bool launchImageShown = LaunchImageManager::manager()->showLaunchImage();

    const QVariant launchPayload = launchOptions.value(kLaunchOptionsRemoteNotificationKey);
    if (launchPayload.canConvert<QVariantMap>() && launchPayload.typeId() == QMetaType::QVariantMap) {
        const QVariantMap payload = launchPayload.toMap();
        Scheduler::after(
            launchImageShown ? kLaunchPayloadDelayMs : 0,
            [this, payload] { recivedRemoteNotification(payload); }, this);
    }

    QXCommon::showAddCommentToAppStoreAvertView();
    return true;
}

void AppDelegate::setUpURLCache()
{
    // The shared HTTP client gets no HTTP disk cache: Qt's QNetworkDiskCache answers a repeated GET
    // from its copy without asking the server when the answer carried no cache headers (a pull to
    // refresh would never see new items), and after a failure it mixes the stored body into the failed
    // answer. Answers are kept by the offline copy (APICache), which serves them only when a request
    // fails.
    // Pictures go through the same access manager; the image loader keeps its own caches.
    // Caches live in the desktop's cache folder; older versions kept them in the data folder.
    DataFolder::moveCachesToCacheFolder();
    ImageLoader *images = ImageLoader::shared();
    images->setDiskCacheFolder(DataFolder::imageCache());
    images->setNetworkAccessManager(APIClient::sharedClient()->networkAccessManager());
}

void AppDelegate::setUpPush()
{
    PushClient *push = Services::push();
    connect(push, &PushClient::didRegisterForRemoteNotifications, this,
            &AppDelegate::didRegisterForRemoteNotifications, Qt::UniqueConnection);
    connect(push, &PushClient::didFailToRegisterForRemoteNotifications, this,
            &AppDelegate::didFailToRegisterForRemoteNotifications, Qt::UniqueConnection);
    connect(push, &PushClient::didReceiveRemoteNotification, this, &AppDelegate::didReceiveRemoteNotification,
            Qt::UniqueConnection);
    connect(push, &PushClient::activationRequested, this, &AppDelegate::activate, Qt::UniqueConnection);
    push->start(Settings::serviceAppKey());

    PushClient::NotificationAction accept;
    accept.identifier = QStringLiteral("action1_identifier");
    accept.title = QStringLiteral("Accept");
    accept.foreground = true;
    PushClient::NotificationAction reject;
    reject.identifier = QStringLiteral("action2_identifier");
    reject.title = QStringLiteral("Reject");
    reject.foreground = false;
    reject.authenticationRequired = true;
    reject.destructive = true;
    PushClient::NotificationCategory category;
    category.identifier = QStringLiteral("category1");
    category.actions = {accept, reject};
    push->registerForRemoteNotifications(PushClient::Badge | PushClient::Sound | PushClient::Alert,
                                         {category});
    push->setAutoAlert(false);
}

void AppDelegate::setUpAppearance()
{
    NavigationBar::Appearance &bar = NavigationBar::appearance();
    bar.tintColor = Qt::white;
    bar.barTintColor = kDarkBar;
    bar.shadowHidden = true;
    bar.titleColor = Qt::white;
    bar.titleFont = Font::bold(20);
    StatusBar::setStyle(StatusBar::Light);
}

void AppDelegate::activate(const QStringList &arguments)
{
    Q_UNUSED(arguments) // a second start carries nothing the running client takes over
    if (!m_window)
        return;
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

bool AppDelegate::openURL(const QUrl &url)
{
    return Services::social()->handleOpenURL(url);
}

void AppDelegate::didRegisterForRemoteNotifications(const QByteArray &deviceToken)
{
    Services::push()->registerDeviceToken(deviceToken);
    if (!QXUser::sharedInstance()->uid().isEmpty())
        QXCommon::addAlias();
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(QStringLiteral("device_token"), QString::fromLatin1(deviceToken.toHex()));
    defaults.synchronize();
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const QString &error)
{
    DEBUG_LOG_BOX(lcApp(), QStringLiteral("error:%1").arg(error));
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &payload)
{
    recivedRemoteNotification(payload);
}

void AppDelegate::recivedRemoteNotification(const QVariantMap &payload)
{
    // The payload's type only: its texts and ids stay out of the log.
    DebugLog::line(lcApp(), QStringLiteral("remote notification: %1").arg(PushClient::typeOf(payload)));
    const QString type = stringValue(payload.value(QStringLiteral("NotificationType")));
    if (type == QLatin1String("news")) {
        showPushAlert(payload, [payload] {
            Services::push()->reportClick(payload);
            QXCommon::presentNewsDetailViewControllerWithData(newsItemFromPayload(payload));
        });
    } else if (type == QLatin1String("orderMessage")) {
        QXUser *user = QXUser::sharedInstance();
        if (user->getIsLoged())
            user->updateUserInfo();
    } else if (type == QLatin1String("garrison")) {
        // No crew-task screen is part of the client: the confirmation opens nothing.
        showPushAlert(payload, [] {
            DebugLog::line(lcApp(), QStringLiteral("remote notification: no crew-task screen"));
        });
    }
    Services::push()->handleRemoteNotification(payload);
}

void AppDelegate::showPushAlert(const QVariantMap &payload, std::function<void()> onConfirm)
{
    const QString message =
        stringValue(payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")));
    AlertView *alert = Alert::initWithTitle(QStringLiteral("提示"), message,
                                            [onConfirm = std::move(onConfirm)](int index) {
                                                if (index == 1)
                                                    onConfirm();
                                            },
                                            QStringLiteral("不了"), {QStringLiteral("现在查看")});
    alert->show();
}

QVariantMap AppDelegate::newsItemFromPayload(const QVariantMap &payload)
{
    QVariantMap item = payload;
    const auto url = item.constFind(QStringLiteral("url"));
    if (url != item.constEnd()) {
        if (!WebAddress::isWebAddress(stringValue(*url)))
            item.remove(QStringLiteral("url"));
    }
    return item;
}
