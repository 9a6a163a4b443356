#pragma once

#include "Services/CameraFactory.h"

#include <QObject>

// The plugin object: cameras on Qt Multimedia.
class CameraPlugin : public QObject, public CameraFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CameraFactory_iid)
    Q_INTERFACES(CameraFactory)
public:
    std::unique_ptr<Camera> createCamera() override;
};
