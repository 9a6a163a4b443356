#pragma once

#include "Services/Camera.h"

#include <QCameraDevice>
#include <QList>

#include <memory>

// The camera of this machine through Qt Multimedia: a capture screen over the window with the live
// picture, a shutter and a cancel button. The shot is taken into memory (QImageCapture::capture, no
// file is written) and handed back, cut to the centred square when asked.
class QtCamera : public Camera
{
public:
    explicit QtCamera(const QCameraDevice &device);

    // A QtCamera on the first of the video inputs, or a NoCamera when there is none.
    static std::unique_ptr<Camera> select(const QList<QCameraDevice> &videoInputs);

    QCameraDevice device() const { return m_device; }

    // While the device is still listed among the video inputs (it may have been unplugged).
    bool isAvailable() const override;
    // Without the device, completion runs at once with a null picture.
    void capture(QWidget *parent, bool squareCrop, Completion completion) override;

private:
    QCameraDevice m_device;
};
