/*
 * Sends pictures through the shared manager. The source sheet stores the screen, the kind and the
 * handlers. The camera or the picker supplies pictures to uploadImages(), which scales each one,
 * names it by hash, POSTs a multipart form and shows the progress card. Every ending (answer,
 * error or cancel) goes through finish(), which clears the running state, and then reports through
 * the handlers. m_task being set is what marks an upload as running.
 */
#include "UploadImageManager.h"

#include "Gallery/UIImage+MD5.h"
#include "Gallery/UploadProgressView.h"

#include "Common/AAAHUD.h"
#include "Common/APIClient.h"
#include "Common/JVImageHelper.h"
#include "Common/Log.h"
#include "Common/QXUser.h"
#include "Common/UIActionSheet+Block.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "Services/Camera.h"
#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationController.h"
#include "UI/StatusBar.h"
#include "UI/Storyboard.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

// Each of these messages is shown over the current window for kMessageSeconds.
const QString kSucceeded = QStringLiteral("上传成功");
const QString kFailed = QStringLiteral("上传失败，请重试");
const QString kCancelled = QStringLiteral("上传取消成功");

// Without a current window the message is dropped.
void showWindowMessage(const QString &message)
{
    if (Window *window = Window::current())
        AAAHUD::showMessageHUD(message, window, UploadImageManager::kMessageSeconds);
}

QByteArray jpegOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 100, re-encoded from the scaled pixels.
    picture.save(&buffer, "JPG", 100);
    return bytes;
}

bool isWebAddress(const QString &text)
{
    // Only a strictly parsed http or https address with a host counts.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

} // namespace

UploadImageManager *UploadImageManager::manager()
{
    // Lives for the run; made on first use on the main thread.
    static UploadImageManager *shared = new UploadImageManager;
    return shared;
}

void UploadImageManager::showUploadImageActionSheetInViewController(ViewController *viewController, int type,
                                                                    Handler successHandler,
                                                                    Handler failHandler)
{
    // These are stored first because the camera, the picker and the upload read them later.
    m_container = viewController;
    m_type = type;
    m_successHandler = std::move(successHandler);
    m_failHandler = std::move(failHandler);
    const QString title = type == Avatar ? QStringLiteral("设置头像") : QStringLiteral("选择照片来源");
    // With the cancel button at 0 the sheet counts the other buttons from 1.
    ActionSheet *sheet = Sheet::initWithTitle(
        title,
        [](int index) { UploadImageManager::manager()->actionSheetWillDismissWithButtonIndex(index - 1); },
        QStringLiteral("取消"), QString(), {QStringLiteral("现在拍摄"), QStringLiteral("相册选取")});
    sheet->show();
}

void UploadImageManager::actionSheetWillDismissWithButtonIndex(int buttonIndex)
{
    if (buttonIndex == 0)
        openCamera();
    else if (buttonIndex == 1)
        openPicker();
}

void UploadImageManager::openCamera()
{
    Camera *camera = Services::camera();
    // Without a camera an alert is shown and neither handler is called.
    if (!camera->isAvailable()) {
        auto *alert = new AlertView(QStringLiteral("提示"), QStringLiteral("当前设备没有可用的相机"), {},
                                    QStringLiteral("我知道了"));
        alert->show();
        return;
    }
    // If the screen has gone away, the capture opens without a parent.
    QWidget *parent = m_container ? m_container->view() : nullptr;
    // The capture screen is dark.
    StatusBar::setStyle(StatusBar::Light);
    // An avatar takes the square cut of the picture, an attachment the whole picture.
    camera->capture(parent, m_type == Avatar, [](const QImage &picture) {
        // A null picture starts no upload.
        if (picture.isNull())
            return;
        // A camera picture has no screen to dismiss and no control to switch off. The kind is the
        // m_type current when the upload starts.
        UploadImageManager::manager()->uploadImages({picture}, nullptr, nullptr);
    });
}

void UploadImageManager::openPicker()
{
    if (!m_container)
        return;
    ViewController *picker =
        Storyboard::instantiate(QStringLiteral("Main"), QStringLiteral("PhotoGroupsNav"));
    if (!picker)
        return;
    // Only the top controller of a navigation stack gets the dark bar.
    if (auto *navigation = qobject_cast<NavigationController *>(picker))
        BarStyle::makeNavigationBarDark(navigation->topViewController());
    m_container->presentViewController(picker, true);
}

std::optional<QSize> UploadImageManager::scaledSize(const QSize &picture, int screenWidth)
{
    if (picture.width() <= 0 || picture.height() <= 0 || screenWidth <= 0)
        return std::nullopt;
    // Example: a 1000x750 picture on a 375-wide screen gives a width of 750 and a height of
    // round(562.5) = 563. That is 750 × 563 × 4 = 1,689,000 bytes, far under 128 MiB.
    const qint64 width = 2ll * screenWidth;
    const double height = std::round(double(width) * picture.height() / picture.width());
    // Very wide pictures round to a height of 0 and are refused. Example: 5000x1 on a 320-wide
    // screen gives 640 / 5000, which rounds to 0.
    if (height < 1 || double(width) * height * 4 > double(kMaximumScaledBytes))
        return std::nullopt;
    return QSize(int(width), int(height));
}

QImage UploadImageManager::scaledImage(const QImage &picture, int screenWidth)
{
    const std::optional<QSize> size = scaledSize(picture.size(), screenWidth);
    if (!size)
        return {};
    return JVImageHelper::imageFillSize(picture, QSizeF(*size));
}

QString UploadImageManager::fileName(const QImage &scaled)
{
    // The hash is taken from the scaled pixels, so the same scaled picture always gets the same
    // name.
    return Digest::md5(scaled) + QStringLiteral(".jpg");
}

QString UploadImageManager::uploadPath(int type)
{
    if (type == Avatar)
        return QStringLiteral("/plugin.php?id=api:index&module=bbs&class=ucface&");
    if (type == Attachment)
        return QStringLiteral("/plugin.php?id=api:index&module=bbs&class=attachment&");
    // An unknown kind gives "", and uploadImages() then stops before sending anything.
    return {};
}

std::optional<QVariantList> UploadImageManager::results(const QJsonValue &answer, int type,
                                                        const QList<QImage> &pictures)
{
    const QJsonObject object = answer.toObject();
    const QJsonValue code = object.value(QStringLiteral("code"));
    // The answer must be an object whose "code" is the number 0. A string "0" counts as a refusal.
    if (!answer.isObject() || !code.isDouble() || code.toDouble() != 0)
        return std::nullopt;
    const QJsonValue result = object.value(QStringLiteral("result"));
    if (type == Avatar) {
        const QJsonValue middle =
            result.toObject().value(QStringLiteral("avatar")).toObject().value(QStringLiteral("middle"));
        // Without an address of the new avatar there is nothing to show: the current one stays.
        if (!middle.isString() || !isWebAddress(middle.toString()) || pictures.isEmpty())
            return std::nullopt;
        // An avatar gives one result, built from the first picture sent and the new avatar
        // address, with a fixed aid.
        return QVariantList{QVariantMap{{QStringLiteral("img"), QVariant::fromValue(pictures.first())},
                                        {QStringLiteral("url"), middle.toString()},
                                        {QStringLiteral("aid"), QStringLiteral("111")}}};
    }
    QVariantList list;
    const QJsonArray stored = result.toArray();
    // One entry per picture sent: further entries name nothing of ours.
    for (qsizetype i = 0; i < stored.size() && i < pictures.size(); ++i) {
        // If the answer has fewer entries than pictures were sent, the extra pictures get no
        // result. Example: 3 sent and 2 entries give 2 results.
        const QJsonObject entry = stored.at(i).toObject();
        list.append(QVariantMap{{QStringLiteral("img"), QVariant::fromValue(pictures.at(i))},
                                {QStringLiteral("url"), Json::string(entry.value(QStringLiteral("url")))},
                                {QStringLiteral("aid"), Json::string(entry.value(QStringLiteral("aid")))}});
    }
    return list;
}

void UploadImageManager::uploadImages(const QList<QImage> &images, ViewController *dismissVC,
                                      QObject *control)
{
    // An empty list does nothing and calls neither handler.
    if (images.isEmpty())
        return;
    // The refusal is only logged. Neither handler is called, and the running upload keeps the
    // card.
    if (isUploading()) {
        DebugLog::line(lcCommon(),
                       QStringLiteral("UploadImageManager: an upload is running, the new one is refused"));
        return;
    }
    const QString path = uploadPath(m_type);
    // An unknown kind returns before the control is touched and calls no handler.
    if (path.isEmpty())
        return;
    m_control = control;
    // The control is switched off before scaling. Every path after this line switches it back on.
    setControlEnabled(false);
    const int screenWidth = Window::screenSize().width();
    QList<QImage> pictures;
    QStringList names;
    for (const QImage &image : images) {
        // A picture that did not decode, or one too large to scale, is left out.
        const QImage scaled = scaledImage(image, screenWidth);
        if (scaled.isNull())
            continue;
        pictures << scaled;
        names << fileName(scaled);
    }
    // If every picture was left out, nothing is sent: the control comes back and the failure is
    // reported.
    if (pictures.isEmpty()) {
        setControlEnabled(true);
        m_control = nullptr;
        showWindowMessage(kFailed);
        if (m_failHandler)
            m_failHandler({});
        return;
    }
    QXUser *user = QXUser::sharedInstance();
    // A snapshot for the answer handler. m_uploadType is kept apart because a new sheet may change
    // m_type while the request runs.
    m_pictures = pictures;
    m_uid = user->uid();
    m_uploadType = m_type;
    m_dismiss = dismissVC;
    // In the forum service's order.
    const HTTPSessionManager::FormFields fields{{QStringLiteral("uid"), user->uid()},
                                                {QStringLiteral("file_name"), names.join(u',')},
                                                {QStringLiteral("file_type"), QStringLiteral("jpg")},
                                                {QStringLiteral("token"), user->token()}};
    showUploadProgressView();
    const QString url = Settings::host(Settings::Host::Forum) + path;
    // From here m_task is set, so isUploading() is true and a second upload is refused.
    m_task = APIClient::sharedClient()->POST(
        url, fields,
        [pictures, names](MultipartFormData &formData) {
            for (qsizetype i = 0; i < pictures.size(); ++i)
                formData.appendPartWithFileData(jpegOf(pictures.at(i)), names.at(i), names.at(i),
                                                QStringLiteral("image/jpeg"));
        },
        [](qint64 sent, qint64 total) {
            // Nothing is known until the total is; the bar never leaves 0..1.
            const qreal progress = total > 0 ? qreal(sent) / qreal(total) : 0;
            UploadProgressView::shareInstance()->setProgress(progress, true);
        },
        [this](HTTPTask *, const QJsonValue &answer) {
            // These are copied before finish() clears m_pictures and m_dismiss.
            const QList<QImage> sent = m_pictures;
            const int type = m_uploadType;
            const QString uid = m_uid;
            const QPointer<ViewController> dismiss = m_dismiss;
            // finish() runs before the handlers, so a handler may start a new upload.
            finish();
            const std::optional<QVariantList> list = results(answer, type, sent);
            if (!list) {
                fail(kFailed);
                return;
            }
            showWindowMessage(kSucceeded);
            // Results are dropped if the signed-in user has changed since the upload was sent.
            if (QXUser::sharedInstance()->uid() == uid) {
                if (m_successHandler)
                    m_successHandler(*list);
            } else {
                DebugLog::line(lcCommon(),
                               QStringLiteral("UploadImageManager: the user changed, the result is dropped"));
            }
            // The screen is dismissed only on success, and only after the handlers have run.
            if (dismiss)
                dismiss->dismissViewControllerAnimated(true);
        },
        [this](HTTPTask *, const HTTPError &) {
            // A request error ends the upload the same way a refusal does.
            finish();
            fail(kFailed);
        });
}

void UploadImageManager::cancelUpload()
{
    // The card is hidden even when no task is running.
    hideUploadProgressView();
    if (!m_task)
        return;
    // A cancelled task calls neither of its handlers: the cancellation is reported here.
    HTTPTask *task = m_task;
    // The task is held locally because finish() clears m_task.
    finish();
    task->cancel();
    fail(kCancelled);
}

void UploadImageManager::finish()
{
    m_task = nullptr;
    // m_uid and m_uploadType are left as they are; the next upload overwrites them.
    hideUploadProgressView();
    setControlEnabled(true);
    m_control = nullptr;
    m_pictures.clear();
    m_dismiss = nullptr;
}

void UploadImageManager::fail(const QString &message)
{
    // The fail handler always receives an empty list, after the message.
    showWindowMessage(message);
    if (m_failHandler)
        m_failHandler({});
}

void UploadImageManager::setControlEnabled(bool enabled)
{
    // A bar item is disabled. A plain widget only stops taking mouse input, which then passes to
    // what lies beneath it. A null control is left alone.
    if (auto *item = qobject_cast<BarButtonItem *>(m_control.data()))
        item->setEnabled(enabled);
    else if (auto *widget = qobject_cast<QWidget *>(m_control.data()))
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void UploadImageManager::showUploadProgressView()
{
    Window *window = Window::current();
    // The card's cancel button leads to cancelUpload() on the shared manager.
    UploadProgressView::shareInstance()->showWithTitle(
        QStringLiteral("正在上传"), window ? window->overlayLayer() : nullptr,
        [](UploadProgressView *) { manager()->cancelUpload(); });
}

void UploadImageManager::hideUploadProgressView()
{
    UploadProgressView::shareInstance()->hide();
}
