#pragma once

#include "Foundation/DataFolder.h"
#include "Foundation/Settings.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePushClient.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"

#include <QStringList>

#include <memory>

// The client as the benchmarks start it in a process of its own: the data folder and the hosts of the
// stand-in portal from the command line ("--data-dir", "--hosts" with the hosts in Settings::Host
// order, comma-separated); outside services stay out of the figures (no session bus, no push channel).
namespace BenchClient {

// The "--hosts" value for a child: the hosts this process uses.
inline QString hostList()
{
    QStringList hosts;
    for (int i = 0; i <= int(Settings::Host::Mopan); ++i)
        hosts << Settings::host(Settings::Host(i));
    return hosts.join(',');
}

// Called in the child after the application object is made, before the client's launch.
inline void configure(const QStringList &arguments)
{
    if (const qsizetype dataDir = arguments.indexOf(QStringLiteral("--data-dir")); dataDir > 0)
        DataFolder::configure(arguments.value(dataDir + 1));
    const QStringList hosts = arguments.value(arguments.indexOf(QStringLiteral("--hosts")) + 1).split(',');
    for (int i = 0; i < hosts.size(); ++i)
        Settings::setHost(Settings::Host(i), hosts.at(i));
    Services::setPush(std::make_unique<FakePushClient>());
    Services::setSocial(std::make_unique<FakeSocialClient>());
    Services::setAnalytics(std::make_unique<FakeAnalytics>());
    Services::setKeychain(std::make_unique<FakeKeychain>());
}

} // namespace BenchClient
