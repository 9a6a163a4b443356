#pragma once

#include "Network/HTTPTask.h"
#include "UI/ViewController.h"

#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// The one place that sends pictures to the forum host: the source sheet (camera or photo library),
// scaling to twice the screen width, the multipart POST with its progress card and cancel button,
// and the answer handed to the caller's handlers. One shared manager (manager()).
//
// Only re-encoded pixels leave the machine (JPEG of the scaled picture; no original file bytes, so
// no stored location data). One upload runs at a time: an upload asked for while another runs is
// refused, so the card always belongs to the running upload. Results are handed over only while the
// session's user is still the one the upload was sent for.
class UploadImageManager : public QObject
{
    Q_OBJECT
public:
    enum Type { Avatar = 0, Attachment = 1 };
    // Handlers take the results: dictionaries {"img": QImage, "url": text, "aid": text}; the fail
    // handler always gets an empty list.
    using Handler = std::function<void(const QVariantList &results)>;

    static constexpr double kMessageSeconds = 1.5;
    // The largest scaled picture, in bytes of 32-bit pixels.
    static constexpr qint64 kMaximumScaledBytes = 128ll * 1024 * 1024;

    static UploadImageManager *manager();

    int maxImagesCount() const { return m_maxImagesCount; }
    void setMaxImagesCount(int count) { m_maxImagesCount = count; }
    int type() const { return m_type; }
    ViewController *containerViewController() const { return m_container; }
    Handler successHandler() const { return m_successHandler; }
    Handler failHandler() const { return m_failHandler; }
    // The upload in flight, null when none runs.
    HTTPTask *requestOperation() const { return m_task; }
    bool isUploading() const { return !m_task.isNull(); }

    // Keeps the screen (weakly), the kind and both handlers, then shows the source sheet.
    void showUploadImageActionSheetInViewController(ViewController *viewController, int type,
                                                    Handler successHandler, Handler failHandler);
    // The sheet went away with the button at index: 0 the camera, 1 the photo picker, else nothing.
    void actionSheetWillDismissWithButtonIndex(int buttonIndex);

    // Scales and sends the pictures (nothing for an empty list). After a success the screen to
    // dismiss (may be null) is dismissed. The control (a BarButtonItem or a widget, may be null) is
    // switched off until the upload has ended in any way.
    void uploadImages(const QList<QImage> &images, ViewController *dismissVC, QObject *control);

    void showUploadProgressView();
    void hideUploadProgressView();
    // What the card's cancel button does: stops the request and reports the cancellation.
    void cancelUpload();

    // The size a picture is sent at: 2W x (2W x h / w) for a screen W points wide. None for a picture
    // without pixels and for a size whose pixels would pass kMaximumScaledBytes.
    static std::optional<QSize> scaledSize(const QSize &picture, int screenWidth);
    // The picture at scaledSize() (a null picture when there is none).
    static QImage scaledImage(const QImage &picture, int screenWidth);
    // The file name of a scaled picture: the upper-case MD5 of its PNG encoding and ".jpg".
    static QString fileName(const QImage &scaled);
    // The forum path of the kind (query included), or "" for an unknown kind.
    static QString uploadPath(int type);
    // The results of an answer for the kind and the pictures sent, or none when the answer is a
    // refusal ("code" not the number 0, no avatar URL for an avatar).
    static std::optional<QVariantList> results(const QJsonValue &answer, int type,
                                               const QList<QImage> &pictures);

private:
    UploadImageManager() = default;
    void setControlEnabled(bool enabled);
    void finish();
    void fail(const QString &message);
    void openCamera();
    void openPicker();

    int m_maxImagesCount = 1;
    int m_type = Avatar;
    QPointer<ViewController> m_container;
    Handler m_successHandler;
    Handler m_failHandler;
    QPointer<HTTPTask> m_task;
    // The running upload: pictures sent, the user they were sent for, what to dismiss and switch.
    QList<QImage> m_pictures;
    QString m_uid;
    int m_uploadType = Avatar;
    QPointer<ViewController> m_dismiss;
    QPointer<QObject> m_control;
};
