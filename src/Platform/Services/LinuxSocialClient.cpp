/*
 * Shares content without the platforms' own applications. presentShareSheet filters the requested
 * platforms, shows a ShareSheet and, on a choice, fills a copy of the content and runs the static
 * share, reporting the platform and code to the completion. share picks the link from the content
 * or the configuration. It copies that link for WeChat and QQ, and builds a percent-encoded
 * address for Qzone, Weibo, SMS and mail, which goes through LinkOpener. handleOpenURL only
 * recognises the configured callback schemes. QQ sign-in always reports Unavailable.
 */
#include "LinuxSocialClient.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "Network/WebAddress.h"
#include "Services/LinkOpener.h"
#include "Services/Pasteboard.h"
#include "Services/Services.h"
#include "Services/ShareSheet.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>

namespace {
constexpr qint64 toastMs = 1500;

QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

bool isWebLink(const QUrl &url)
{
    return WebAddress::isWebAddress(url);
}

// The link a share carries: the content's own when it is a web link, else the configured one.
QUrl shareLink(const SocialClient::ShareContent &content, const SocialClient::Configuration &configuration)
{
    // Only a web link counts; otherwise the configured share URL is used, and when that is no web
    // link either the result is empty.
    if (isWebLink(content.url))
        return content.url;
    return isWebLink(configuration.shareUrl) ? configuration.shareUrl : QUrl();
}

// The message text of SMS and e-mail: the text, with the content's link unless the text holds it.
QString messageBody(const SocialClient::ShareContent &content)
{
    if (!isWebLink(content.url))
        return content.text;
    const QString link = content.url.toString();
    // When the text already holds the link it is not appended a second time.
    if (content.text.contains(link))
        return content.text;
    // Example: text "Read this" with link L gives "Read this L"; empty text gives just L.
    return content.text.isEmpty() ? link : content.text + QLatin1Char(' ') + link;
}

void showToast(QWidget *window, const QString &text)
{
    if (!window)
        return;
    // As a child of the window, the label also goes away with the window.
    auto *toast = new QLabel(text, window);
    toast->setObjectName(QStringLiteral("ShareToast"));
    toast->setTextFormat(Qt::PlainText);
    toast->setAlignment(Qt::AlignCenter);
    toast->setStyleSheet(QStringLiteral("background: rgba(0,0,0,180); color: white; border-radius: 6px;"));
    QFont font = toast->font();
    font.setPixelSize(15);
    toast->setFont(font);
    // The toast lets clicks through to the widgets under it.
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->resize(toast->sizeHint() + QSize(32, 20));
    // Centred in the window: a 400x300 window and a 120x40 toast put it at (140, 130).
    toast->move((window->width() - toast->width()) / 2, (window->height() - toast->height()) / 2);
    toast->show();
    toast->raise();
    // The toast deletes itself after toastMs.
    Scheduler::after(
        toastMs, [toast] { toast->deleteLater(); }, toast);
}
} // namespace

void LinuxSocialClient::configure(const Configuration &configuration)
{
    m_configuration = configuration;
}

bool LinuxSocialClient::handleOpenURL(const QUrl &url)
{
    // The callback schemes of the platforms' applications; nothing on Linux waits for them.
    const QString scheme = url.scheme().toLower();
    // Matching is case-insensitive; true tells the caller the link was claimed, though nothing
    // more is done with it.
    if (!m_configuration.wechatAppId.isEmpty() && scheme == m_configuration.wechatAppId.toLower())
        return true;
    // QQ's scheme is "tencent" followed by the app id, e.g. app id 123 gives "tencent123".
    if (!m_configuration.qqAppId.isEmpty() &&
        scheme == QLatin1String("tencent") + m_configuration.qqAppId.toLower())
        return true;
    return false;
}

void LinuxSocialClient::presentShareSheet(QWidget *parent, const ShareContent &content,
                                          const QStringList &platforms, ShareFiller fill,
                                          ShareCompletion completion)
{
    QStringList offered;
    // An empty list means every platform. Unknown names and repeats are dropped, and the given
    // order is kept: ["sms","foo","sms"] becomes ["sms"].
    for (const QString &platform : platforms.isEmpty() ? allPlatforms() : platforms)
        if (allPlatforms().contains(platform) && !offered.contains(platform))
            offered << platform;
    // The sheet belongs to the parent's top-level window, or to no widget when there is no parent.
    QWidget *window = parent ? parent->window() : nullptr;
    auto *sheet = new ShareSheet(offered, window);
    // The configuration is copied, so a later configure() does not change a sheet already shown.
    const Configuration configuration = m_configuration;
    // If the window is destroyed before a choice, target becomes null and share shows no toast.
    QPointer<QWidget> target(window);
    // Both connections use the sheet as context, so the handlers go with the sheet.
    QObject::connect(sheet, &ShareSheet::chosen, sheet,
                     [content, fill, completion, configuration, target](const QString &platform) {
                         // fill edits a fresh copy on each choice, so the captured content stays
                         // unchanged.
                         ShareContent filled = content;
                         if (fill)
                             fill(platform, filled);
                         const int code = share(platform, filled, configuration, target);
                         if (completion)
                             completion(platform, code);
                     });
    QObject::connect(sheet, &ShareSheet::cancelled, sheet, [completion] {
        if (completion)
            completion(QString(), Cancelled);
    });
    sheet->show();
}

int LinuxSocialClient::share(const QString &platform, const ShareContent &content,
                             const Configuration &configuration, QWidget *window)
{
    const QUrl link = shareLink(content, configuration);
    if (platform == QLatin1String("wxsession") || platform == QLatin1String("wxtimeline") ||
        platform == QLatin1String("qq")) {
        // The link is preferred over the text; with neither, the share fails.
        const QString text = link.isEmpty() ? content.text : link.toString();
        if (text.isEmpty())
            return Failed;
        Services::pasteboard()->setString(text);
        showToast(window, QStringLiteral("链接已复制"));
        return Success;
    }
    QByteArray address;
    if (platform == QLatin1String("qzone")) {
        // An empty link yields an empty url parameter; title and text are still sent.
        address =
            "https://sns.qzone.qq.com/cgi-bin/qzshare/cgi_qzshare_onekey?url=" + encoded(link.toString()) +
            "&title=" + encoded(content.title) + "&summary=" + encoded(content.text);
    } else if (platform == QLatin1String("sina")) {
        // Weibo uses the text, or the title when the text is empty, and only the content's own web
        // link, not the configured one.
        address = "https://service.weibo.com/share/share.php?title=" +
                  encoded(content.text.isEmpty() ? content.title : content.text);
        if (isWebLink(content.url))
            address += "&url=" + encoded(content.url.toString());
    } else if (platform == QLatin1String("sms")) {
        address = "sms:?body=" + encoded(messageBody(content));
    } else if (platform == QLatin1String("email")) {
        address = "mailto:?subject=" + encoded(content.title) + "&body=" + encoded(messageBody(content));
    } else {
        return Failed;
    }
    // Every part was already percent-encoded above, so the address is parsed as encoded bytes.
    const QUrl url = QUrl::fromEncoded(address);
    // The web share pages go through the link opener (https only); mail and SMS links are ours.
    const bool opened =
        url.scheme() == QLatin1String("https") ? LinkOpener::open(url) : LinkOpener::openBuiltLink(url);
    if (!opened)
        DebugLog::line(lcServices(), QStringLiteral("share: %1 could not be opened").arg(platform));
    return opened ? Success : Failed;
}

QString LinuxSocialClient::unavailableQQMessage()
{
    return QStringLiteral("本机没有QQ客户端，无法使用QQ登录");
}

void LinuxSocialClient::loginWithQQ(QWidget *parent, LoginCompletion completion)
{
    Q_UNUSED(parent)
    Response response;
    response.responseCode = Unavailable;
    response.message = unavailableQQMessage();
    // The response is built now and handed to Scheduler::async instead of being passed to the
    // completion inside this call.
    Scheduler::async([completion, response] {
        if (completion)
            completion(response);
    });
}
