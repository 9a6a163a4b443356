#pragma once

#include <QUrl>

// Opens outside links with the desktop (QDesktopServices): http and https links, and links of the
// app store's scheme (the build setting Settings::storeScheme()). Anything else is refused.
class LinkOpener
{
public:
    static bool isAllowed(const QUrl &url);
    // True when the link was handed to the desktop; a refused link is logged (its scheme only).
    static bool open(const QUrl &url);
};
