#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

// The camera: a capture screen over the window that hands back one picture, held in memory (nothing
// is written to disk). With a square crop the picture is cut to the largest centred square.
class Camera
{
public:
    // The picture, or a null picture when the user cancelled or the capture failed.
    using Completion = std::function<void(const QImage &picture)>;

    virtual ~Camera() = default;

    // Whether a camera device is there to capture with.
    virtual bool isAvailable() const = 0;
    // Shows the capture screen over parent's window; completion runs once, on the main thread.
    virtual void capture(QWidget *parent, bool squareCrop, Completion completion) = 0;

    // The largest centred square of the picture (a null picture stays null).
    static QImage squareCropped(const QImage &picture);
};

// The camera of a machine without one (or of a build without camera support): never available.
class NoCamera : public Camera
{
public:
    bool isAvailable() const override { return false; }
    void capture(QWidget *, bool, Completion completion) override
    {
        if (completion)
            completion(QImage());
    }
};
