#pragma once

#include <QUrl>

// Opens outside links with the desktop (QDesktopServices): http and https links, and links of the
// app store's scheme (the build setting Settings::storeScheme()). Anything else is refused.
class LinkOpener
{
public:
    // Shown on the window for a link that nothing on the desktop opens (no web browser).
    static const QString kCannotOpenText;
    static constexpr qint64 kCannotOpenMs = 2000;

    static bool isAllowed(const QUrl &url);
    // True when the link was handed to the desktop; a refused link is logged (its scheme only), and
    // a link that nothing opens is said on the window.
    static bool open(const QUrl &url);
    // Hands a link the client built itself (a mail or SMS link of a share) to the desktop, saying on
    // the window when nothing opens it. No scheme check: outside links go through open().
    static bool openBuiltLink(const QUrl &url);
};
