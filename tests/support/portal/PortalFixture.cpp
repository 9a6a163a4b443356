/*
 * Starts a Portal on a free port, points every client service host at it, and on destruction stops
 * it and resets the hosts. The hosts are left alone when the start fails.
 */
#include "PortalFixture.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"

PortalFixture::PortalFixture()
{
    if (m_portal.start(0))
        pointClientAt(m_portal);
}

PortalFixture::~PortalFixture()
{
    m_portal.stop();
    Settings::resetHosts();
}

void PortalFixture::delayOnVirtualClock()
{
    // Delayed replies go to Scheduler::after instead of a real timer, so a test moves them forward
    // with the virtual clock.
    m_portal.setDelayRunner([](int ms, QObject *context, std::function<void()> send) {
        Scheduler::after(ms, std::move(send), context);
    });
}

void PortalFixture::pointClientAt(const Portal &portal)
{
    using S = Portal::Service;
    using H = Settings::Host;
    const std::pair<S, H> pairs[] = {{S::Api, H::Api},       {S::Cache, H::Cache},   {S::Comment, H::Comment},
                                     {S::Points, H::Points}, {S::User, H::User},     {S::Open, H::Open},
                                     {S::Forum, H::Forum},   {S::Avatar, H::Avatar}, {S::Web, H::Web},
                                     {S::Waps, H::Waps},     {S::MoPan, H::Mopan}};
    for (const auto &[service, host] : pairs)
        Settings::setHost(host, portal.baseUrl(service));
}
