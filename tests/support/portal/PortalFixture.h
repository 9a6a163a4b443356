#pragma once

#include "Portal.h"

// Starts the stand-in portal in-process on free loopback ports and points every service host of the
// client at it for the fixture's lifetime.
class PortalFixture
{
public:
    PortalFixture();
    ~PortalFixture();
    PortalFixture(const PortalFixture &) = delete;
    PortalFixture &operator=(const PortalFixture &) = delete;

    bool isRunning() const { return m_portal.isRunning(); }
    Portal &portal() { return m_portal; }
    Portal *operator->() { return &m_portal; }

    // Delayed answers of the portal (Portal::Failure::delay) wait on the virtual clock.
    void delayOnVirtualClock();

    // Points the client's hosts at a running portal (the tour uses it for a portal it owns).
    static void pointClientAt(const Portal &portal);

private:
    Portal m_portal;
};
