#include "DeviceModel.h"

DeviceModel *DeviceModel::sharedInstance()
{
    static DeviceModel *model = new DeviceModel; // lives for the whole process
    return model;
}
