/*
 * Builds one process-wide device profile from Services::deviceInfo(), the locale, the app version
 * and the primary screen, and reports the network kind from Qt's QNetworkInformation. The
 * constructor fills the profile through refresh(), which callers may run again. The network kind
 * is never stored: each call reads it anew.
 */
#include "DeviceModel.h"

#include "Foundation/Settings.h"
#include "Services/DeviceInfo.h"
#include "Services/Services.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <algorithm>

DeviceModel *DeviceModel::sharedInstance()
{
    static DeviceModel *profile = new DeviceModel; // lives for the whole process
    return profile;
}

DeviceModel::DeviceModel()
{
    refresh();
}

void DeviceModel::refresh()
{
    const DeviceInfo *info = Services::deviceInfo();
    IDFA.clear();
    IDFV = info->vendorIdentifier();
    openDeviceID = info->deviceIdentifier();
    type = info->model();
    model = info->hardwareName();
    os = info->systemName();
    osVersion = info->systemVersion();
    locale = QLocale().name();
    appVersion = Settings::appVersion();
    // All three are zeroed first, so with no primary screen they stay 0 rather than keeping older
    // values.
    width = height = density = 0;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        density = screen->devicePixelRatio();
        const QSize size = screen->size();
        // The sizes are in device pixels, with the shorter side as width: an 844×390 screen at
        // ratio 3 gives width 1170 and height 2532.
        width = std::min(size.width(), size.height()) * density;
        height = std::max(size.width(), size.height()) * density;
    }
}

int DeviceModel::netConnectionType()
{
    // The system's own information, loaded once; without any, the network counts as unknown.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *information = loaded ? QNetworkInformation::instance() : nullptr;
    if (!information)
        return -1;
    return netConnectionType(information->reachability(), information->transportMedium());
}

int DeviceModel::netConnectionType(QNetworkInformation::Reachability reachability,
                                   QNetworkInformation::TransportMedium medium)
{
    // Only a network that reaches the internet counts (a local or site network does not).
    if (reachability != QNetworkInformation::Reachability::Online)
        return -1;
    // Online over Cellular gives 1. Online over Wi-Fi, Ethernet or an unknown medium gives 0.
    return medium == QNetworkInformation::TransportMedium::Cellular ? 1 : 0;
}
