#pragma once

#include "Services/Camera.h"

#include <QtPlugin>

#include <memory>

// The interface of the camera plugin (src/Platform/Camera), loaded by Services::camera() at the first
// use of the camera, so that starting the client does not load Qt Multimedia and its audio and video
// libraries.
class CameraFactory
{
public:
    virtual ~CameraFactory() = default;
    // The camera on the first of this machine's video inputs, or a NoCamera when there is none.
    virtual std::unique_ptr<Camera> createCamera() = 0;
};

#define CameraFactory_iid "org.newsclient.CameraFactory/1.0"
Q_DECLARE_INTERFACE(CameraFactory, CameraFactory_iid)
