#pragma once

// Stand-in for the offer-wall device profile until it is built: the launch sequence creates the
// shared profile first, and this one holds nothing yet.
class DeviceModel
{
public:
    static DeviceModel *sharedInstance();

private:
    DeviceModel() = default;
};
