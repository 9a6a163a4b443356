/*
 * Makes this plugin's camera through QtCamera::select from the video inputs currently listed.
 */
#include "CameraPlugin.h"

#include "QtCamera.h"

#include <QMediaDevices>

std::unique_ptr<Camera> CameraPlugin::createCamera()
{
    return QtCamera::select(QMediaDevices::videoInputs());
}
