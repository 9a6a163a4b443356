#pragma once

#include "Services/Camera.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// A camera for tests: available when told, records each capture and finishes it on command.
class FakeCamera : public Camera
{
public:
    struct Capture
    {
        QPointer<QWidget> parent;
        bool squareCrop = false;
        Completion completion;
    };

    bool isAvailable() const override { return available; }
    void capture(QWidget *parent, bool squareCrop, Completion completion) override
    {
        captures.append({parent, squareCrop, std::move(completion)});
    }

    // Ends the oldest capture with the picture (cropped as that capture asked); null means cancelled.
    void finish(const QImage &picture)
    {
        if (captures.isEmpty())
            return;
        const Capture capture = captures.takeFirst();
        if (capture.completion)
            capture.completion(capture.squareCrop ? squareCropped(picture) : picture);
    }

    bool available = true;
    QList<Capture> captures;
};
