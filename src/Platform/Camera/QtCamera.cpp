/*
 * Implements QtCamera on Qt Multimedia. select takes the first non-null video input. capture
 * checks for a window and the device, then puts a self-deleting CaptureScreen over the window's
 * overlay layer. CaptureScreen wires a QCamera and a QImageCapture into one capture session that
 * feeds a video widget. It enables the shutter only while capture is ready and hands the captured
 * picture to finish. Errors are logged and the user is shown a message. finish or the destructor
 * calls the completion exactly once.
 */
#include "QtCamera.h"

#include "Foundation/DebugLog.h"
#include "UI/Button.h"
#include "UI/Window.h"

#include <QCamera>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoWidget>

namespace {

// The capture screen: the live picture over the whole window, and a bar with the cancel button on the
// left and the shutter on the right. It hands back one picture (null when cancelled or failed) and
// deletes itself.
class CaptureScreen : public QWidget
{
public:
    static constexpr int kBarHeight = 80;

    CaptureScreen(const QCameraDevice &device, bool squareCrop, Camera::Completion completion,
                  QWidget *parent)
        : QWidget(parent), m_camera(device), m_squareCrop(squareCrop), m_completion(std::move(completion))
    {
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("background: black;"));
        m_viewfinder = new QVideoWidget(this);
        m_message = new QLabel(this);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
        m_message->hide();
        m_cancel = new Button(Button::Custom, this);
        m_cancel->setTitle(QStringLiteral("取消"));
        m_cancel->setTitleColor(Qt::white);
        m_cancel->setHandler([this] { finish(QImage()); });
        m_shutter = new Button(Button::Custom, this);
        m_shutter->setTitle(QStringLiteral("拍照"));
        m_shutter->setTitleColor(Qt::white);
        m_shutter->setTitleColor(Qt::gray, Button::Disabled);
        // The shutter stays disabled until readyForCaptureChanged reports the capture ready.
        m_shutter->setEnabled(false);
        m_shutter->setHandler([this] { shoot(); });

        m_session.setCamera(&m_camera);
        m_session.setImageCapture(&m_imageCapture);
        m_session.setVideoOutput(m_viewfinder);
        QObject::connect(&m_imageCapture, &QImageCapture::readyForCaptureChanged, this,
                         [this](bool ready) { m_shutter->setEnabled(ready && !m_shooting); });
        QObject::connect(&m_imageCapture, &QImageCapture::imageCaptured, this,
                         [this](int, const QImage &picture) { finish(picture); });
        QObject::connect(&m_imageCapture, &QImageCapture::errorOccurred, this,
                         [this](int, QImageCapture::Error, const QString &text) { fail(text); });
        QObject::connect(&m_camera, &QCamera::errorOccurred, this,
                         [this](QCamera::Error, const QString &text) { fail(text); });
        // Started only after every signal is connected, so errors raised on start reach fail.
        m_camera.start();
    }

    ~CaptureScreen() override
    {
        // Going away with the window counts as a cancel.
        if (m_completion) {
            Camera::Completion completion = std::move(m_completion);
            // A moved-from std::function is in an unspecified state, so it is cleared explicitly;
            // a second call then finds no completion.
            m_completion = nullptr;
            completion(QImage());
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // At height 800: barTop is 720, the picture and the message share 0..720, and the two
        // 100-wide buttons sit at each end of the bar.
        const int barTop = height() - kBarHeight;
        m_viewfinder->setGeometry(0, 0, width(), barTop);
        m_message->setGeometry(0, 0, width(), barTop);
        m_cancel->setGeometry(0, barTop, 100, kBarHeight);
        m_shutter->setGeometry(width() - 100, barTop, 100, kBarHeight);
    }

private:
    void shoot()
    {
        // Guards against a second tap while a shot is in flight or before the capture is ready.
        if (m_shooting || !m_imageCapture.isReadyForCapture())
            return;
        m_shooting = true;
        m_shutter->setEnabled(false);
        m_imageCapture.capture();
    }

    void fail(const QString &text)
    {
        // The reason goes to the log; the user sees that the camera cannot be used and may cancel.
        DebugLog::line(lcServices(), QStringLiteral("camera: %1").arg(text));
        m_shooting = false;
        m_shutter->setEnabled(false);
        m_message->setText(QStringLiteral("相机无法使用"));
        m_message->show();
        m_message->raise();
    }

    void finish(const QImage &picture)
    {
        // Only the first result acts; a later capture, cancel or destruction finds no completion.
        if (!m_completion)
            return;
        m_camera.stop();
        Camera::Completion completion = std::move(m_completion);
        m_completion = nullptr;
        hide();
        // deleteLater defers the deletion, so this object is still alive while the completion runs
        // on the next line.
        deleteLater();
        completion(m_squareCrop ? Camera::squareCropped(picture) : picture);
    }

    // m_session is declared after the camera and the capture, so it is built after them and
    // destroyed before them.
    QCamera m_camera;
    QImageCapture m_imageCapture;
    QMediaCaptureSession m_session;
    bool m_squareCrop = false;
    bool m_shooting = false;
    Camera::Completion m_completion;
    QVideoWidget *m_viewfinder = nullptr;
    QLabel *m_message = nullptr;
    Button *m_cancel = nullptr;
    Button *m_shutter = nullptr;
};

} // namespace

QtCamera::QtCamera(const QCameraDevice &device) : m_device(device) {}

std::unique_ptr<Camera> QtCamera::select(const QList<QCameraDevice> &videoInputs)
{
    for (const QCameraDevice &device : videoInputs) {
        // Null devices are skipped; the first real one is used.
        if (!device.isNull())
            return std::make_unique<QtCamera>(device);
    }
    return std::make_unique<NoCamera>();
}

bool QtCamera::isAvailable() const
{
    // The device is checked against the current list each time, so a camera unplugged after select
    // reads as unavailable.
    return !m_device.isNull() && QMediaDevices::videoInputs().contains(m_device);
}

void QtCamera::capture(QWidget *parent, bool squareCrop, Completion completion)
{
    // Without a parent, the current window is used instead.
    QWidget *top = parent ? parent->window() : Window::current();
    if (!top || !isAvailable()) {
        // The completion may be empty, so it is checked before the null picture is handed back.
        if (completion)
            completion(QImage());
        return;
    }
    // Over the screens, bars and pop-ups of the phone window.
    auto *window = qobject_cast<Window *>(top);
    // A top-level widget that is not a Window gets the screen as a direct child.
    QWidget *host = window ? window->overlayLayer() : top;
    auto *screen = new CaptureScreen(m_device, squareCrop, std::move(completion), host);
    // The screen fills its host; its resizeEvent then lays out the picture and the bar.
    screen->setGeometry(host->rect());
    screen->show();
    screen->raise();
}
