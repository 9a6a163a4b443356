#include "LaunchImageManager.h"

#include "APIClient.h"
#include "Log.h"
#include "QXCommon.h"

#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Settings.h"
#include "Foundation/Workers.h"
#include "Network/ImageLoader.h"
#include "UI/Animation.h"
#include "UI/FirstPaint.h"
#include "UI/ImageView.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonObject>
#include <QThreadPool>

#include <algorithm>

namespace {
const QString kImageKey = QStringLiteral("img");
const QString kLinkKey = QStringLiteral("url");
const QString kAddressKey = QStringLiteral("imageUrl");

QString safeText(const QJsonValue &value)
{
    return QXCommon::safeString(value.toVariant()).toString();
}
} // namespace

LaunchImageManager::LaunchImageManager(QObject *parent) : QObject(parent) {}

LaunchImageManager *LaunchImageManager::manager()
{
    static LaunchImageManager *manager = new LaunchImageManager; // lives for the whole process
    return manager;
}

QString LaunchImageManager::storedPath()
{
    return DataFolder::filePath(DataFolder::ClientFile::LaunchImage);
}

QVariantMap LaunchImageManager::storedRecord()
{
    const QVariant record = PropertyList::readFile(storedPath());
    return record.typeId() == QMetaType::QVariantMap ? record.toMap() : QVariantMap();
}

qint64 LaunchImageManager::backoff(int failures)
{
    return kFirstRetryMs << std::clamp(failures - 1, 0, kMaximumRetries);
}

bool LaunchImageManager::showLaunchImage()
{
    // A new start: the retry chains of an earlier one end, and failures count from zero.
    ++m_launch;
    Scheduler::cancel(m_pendingFetch);
    Scheduler::cancel(m_pendingDownload);
    m_pendingFetch = m_pendingDownload = 0;
    m_fetchFailures = m_downloadFailures = 0;
    m_fetching = m_downloading = false;

    const QVariant stored = storedRecord().value(kImageKey);
    const QByteArray bytes = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : QByteArray();
    // Only the picture's header is read here; the pixels are decoded on a worker, at the size shown.
    const QSize pictureSize = bytes.isEmpty() ? QSize() : headerSize(bytes);
    Window *window = Window::current();
    ViewController *root = window ? window->rootViewController() : nullptr;
    const bool shown = pictureSize.isValid() && root;
    if (pictureSize.isValid() && !root)
        DebugLog::line(lcCommon(),
                       QStringLiteral("LaunchImageManager: no root screen to show the picture on"));
    if (shown) {
        delete m_backgroundView;
        QWidget *rootView = root->view();
        auto *background = new QWidget(rootView);
        background->setObjectName(QStringLiteral("LaunchImageBackground"));
        background->setGeometry(QRect(QPoint(0, 0), Window::screenSize()));
        background->setAttribute(Qt::WA_NoMousePropagation); // swallows touches while shown
        auto *imageView = new ImageView(background);
        imageView->setContentMode(ImageView::ScaleAspectFill);
        // Black until the picture is decoded, rather than the screen beneath for a moment. The view
        // paints it itself: the cover is not opaque to the window, so the first page is drawn beneath
        // it meanwhile and shows at once when the cover lifts.
        imageView->setBackgroundColor(Qt::black);
        imageView->setGeometry(background->rect());
        decodeForView(bytes, imageView);
        background->show();
        background->raise();
        m_backgroundView = background;
        Scheduler::after(
            kShowMs, [this] { hideLaunchImage(); }, this);
        // The refresh below and the later one share the one pending fetch.
        m_pendingFetch = Scheduler::after(
            kRefreshDelayMs,
            [this] {
                m_pendingFetch = 0;
                fetchData();
            },
            this);
    }
    // The refresh of the picture waits for the first content to paint: a start spends nothing on it
    // before the reader's first list is there.
    const quint64 launch = m_launch;
    FirstPaint::whenPainted(this, [this, launch] {
        if (launch == m_launch)
            fetchData();
    });
    return shown;
}

QSize LaunchImageManager::headerSize(const QByteArray &bytes)
{
    return ImageLoader::declaredSize(bytes);
}

void LaunchImageManager::decodeForView(const QByteArray &bytes, ImageView *view)
{
    // Aspect fill: decoded at the smallest size that covers the view (in device pixels), within the
    // loader's largest decode size.
    const QSize shown = (QSizeF(view->size()) * view->devicePixelRatioF()).toSize();
    const QSize limit = ImageLoader::shared()->maximumDecodeSize();
    const QPointer<ImageView> guard = view;
    Workers::pool()->start([bytes, shown, limit, guard] {
        const QImage image = ImageLoader::decode(bytes, limit, shown);
        QMetaObject::invokeMethod(qApp, [guard, image] {
            if (!guard)
                return;
            if (image.isNull()) {
                // Bytes whose pixels do not decode: nothing stays over the root screen.
                if (QWidget *background = guard->parentWidget())
                    background->hide();
                return;
            }
            guard->setImage(QPixmap::fromImage(image));
        });
    });
}

void LaunchImageManager::hideLaunchImage()
{
    QPointer<QWidget> background = m_backgroundView;
    if (!background)
        return;
    Animation::animate(kFadeMs, 0, Animation::EaseInOut, {Animation::opacity(background, 0)},
                       [background](bool) {
                           // Hidden at once: a faded view still on screen would take the touches.
                           if (!background)
                               return;
                           background->hide();
                           background->deleteLater();
                       });
}

void LaunchImageManager::fetchData()
{
    if (m_fetching)
        return;
    m_fetching = true;
    const QString storedAddress = storedRecord().value(kAddressKey).toString();
    QVariantMap parameters{{QStringLiteral("appver"), QStringLiteral("2.1")}};
    if (Window::screenSize().height() == 480)
        parameters.insert(QStringLiteral("iphone"), QStringLiteral("4"));
    const quint64 launch = m_launch;
    const QPointer<LaunchImageManager> guard = this;
    APIClient::sharedClient()->GET(
        Settings::host(Settings::Host::Cache) + QStringLiteral("/app/?class=wallpaper"), parameters,
        [guard, launch, storedAddress](HTTPTask *, const QJsonValue &answer) {
            if (!guard || guard->m_launch != launch)
                return;
            guard->m_fetching = false;
            guard->m_fetchFailures = 0;
            const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
            if (!answer.isObject() || !data.isObject())
                return;
            guard->m_imageURL = safeText(data.toObject().value(kImageKey));
            guard->m_tapURL = safeText(data.toObject().value(kLinkKey));
            // A download retry already waiting takes the new address when it runs.
            if (guard->m_imageURL != storedAddress && !Scheduler::isPending(guard->m_pendingDownload))
                guard->downloadImage();
        },
        [guard, launch](HTTPTask *, const HTTPError &) {
            if (!guard || guard->m_launch != launch)
                return;
            guard->m_fetching = false;
            guard->scheduleFetchRetry();
        });
}

void LaunchImageManager::scheduleFetchRetry()
{
    ++m_fetchFailures;
    if (Scheduler::isPending(m_pendingFetch))
        return;
    if (m_fetchFailures > kMaximumRetries) {
        DebugLog::line(lcCommon(),
                       QStringLiteral("LaunchImageManager: wallpaper request rests until the next start"));
        return;
    }
    m_pendingFetch = Scheduler::after(
        backoff(m_fetchFailures),
        [this] {
            m_pendingFetch = 0;
            fetchData();
        },
        this);
}

void LaunchImageManager::downloadImage()
{
    if (m_imageURL.isEmpty() || m_downloading)
        return;
    m_downloading = true;
    const QString address = m_imageURL;
    const QString link = m_tapURL;
    const quint64 launch = m_launch;
    ImageLoader::shared()->load(
        address,
        [this, address, link, launch](const QImage &image, const QUrl &, ImageLoader::CacheType) {
            if (m_launch != launch)
                return;
            m_downloading = false;
            if (image.isNull()) {
                scheduleDownloadRetry();
                return;
            }
            m_downloadFailures = 0;
            QByteArray bytes = ImageLoader::shared()->cachedBytes(address);
            if (bytes.isEmpty()) {
                // Not in the disk cache (cleared, or too large for it): the decoded picture as PNG.
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
            }
            const QVariantMap record{{kImageKey, bytes}, {kLinkKey, link}, {kAddressKey, address}};
            if (!PropertyList::writeFile(storedPath(), record))
                DEBUG_LOG_BOX(lcCommon(), QStringLiteral("save launchImage failed"));
        },
        this);
}

void LaunchImageManager::scheduleDownloadRetry()
{
    ++m_downloadFailures;
    if (Scheduler::isPending(m_pendingDownload) || m_downloadFailures > kMaximumRetries)
        return;
    m_pendingDownload = Scheduler::after(
        backoff(m_downloadFailures),
        [this] {
            m_pendingDownload = 0;
            downloadImage();
        },
        this);
}

void LaunchImageManager::openURL()
{
    if (m_backgroundView)
        m_backgroundView->deleteLater();
    QXCommon::presentWebViewControllerWithURL(m_tapURL);
}
