/*
 * Decides which outside links may go to the desktop and hands them over. isAllowed accepts http
 * and https links that have a host, plus links whose scheme equals the store scheme setting. open
 * logs and refuses everything else. openBuiltLink passes any link on and, when the desktop opens
 * nothing, shows a brief text HUD on the current window.
 */
#include "LinkOpener.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Settings.h"

#include "UI/ProgressHUD.h"
#include "UI/Window.h"

#include <QDesktopServices>

const QString LinkOpener::kCannotOpenText = QStringLiteral("无法打开链接");

bool LinkOpener::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    const QString store = Settings::storeScheme().toLower();
    // An empty store setting matches no scheme, so it never lets a link through.
    return !store.isEmpty() && scheme == store;
}

bool LinkOpener::open(const QUrl &url)
{
    if (!isAllowed(url)) {
        DebugLog::line(lcServices(),
                       QStringLiteral("link refused: scheme \"%1\"").arg(url.scheme().left(32)));
        return false;
    }
    return openBuiltLink(url);
}

bool LinkOpener::openBuiltLink(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    // Nothing on this desktop opens the link (no web browser): the reader is told on the window.
    qCWarning(lcServices, "link: no program opens %s links", qPrintable(url.scheme().left(32)));
    // With no current window the failure is only logged and returned.
    if (Window *window = Window::current()) {
        ProgressHUD *hud = ProgressHUD::showHUDAddedTo(window, true);
        hud->setMode(ProgressHUD::Text);
        hud->setText(kCannotOpenText);
        hud->hide(true, kCannotOpenMs);
    }
    return false;
}
