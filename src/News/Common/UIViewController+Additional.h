#pragma once

#include <QPointer>
#include <QString>

#include <concepts>
#include <functional>

class ViewController;

// The two looks of a screen's navigation bar.
namespace BarStyle {

// The light style: default (dark) status bar; bar RGB(246,246,246), its buttons and its bold 20-pt
// title RGB(40,32,73). The dark style: light status bar; bar RGB(40,32,73), buttons and title white.
// Both act on the bar of the screen's navigation controller (shared by every screen on its stack) and
// on the application's status bar, so the last call decides the look.
void makeNavigationBarLight(ViewController *vc);
void makeNavigationBarDark(ViewController *vc);

} // namespace BarStyle

// The views that cover a screen's view while it has nothing to show: an empty message, a tap-to-retry
// view and a loading overlay. They keep no state of their own: the covering views are found again by
// their view tags.
//
// Covering a scroll view (a table screen) turns its scrolling off; scrolling comes back once the last
// loading overlay and the empty or retry view are gone. Over a scroll view the covering views stay put
// in content coordinates (they move with the content when code changes the offset) and always lie above
// the content.
//
// Messages and retry titles are shown as plain text.
namespace ScreenCover {

constexpr int kEmptyViewTag = 99999;   // the empty message or the tap-to-retry view
constexpr int kLoadingViewTag = 99998; // the loading overlay

// A centred label with the message, replacing any empty or retry view. On a table with a header view it
// covers the area below the header; otherwise the whole visible view.
void showEmptyViewWithMessage(ViewController *vc, const QString &message);
// Removes the empty or retry view, if any.
void hideEmptyView(ViewController *vc);

// The message of the tap-to-retry view shown by the overloads without one.
inline const QString kRetryMessage = QStringLiteral("加载失败，点击重试");

// A white view over the whole visible view holding one button, titled with the message, that runs the
// action on every tap; it replaces any empty or retry view and stays until hideEmptyView(). The action
// is kept by the view (so it lives as long as the view).
void showEmptyWithAction(ViewController *vc, std::function<void()> action,
                         const QString &message = kRetryMessage);

// The same with a method of the screen as the action, run only while the screen exists:
//   ScreenCover::showEmptyWithAction(this, &NewsListViewController::reload);
template <class Screen, class Owner>
requires std::derived_from<Screen, ViewController> && std::derived_from<Screen, Owner>
void showEmptyWithAction(Screen *vc, void (Owner::*action)(), const QString &message = kRetryMessage)
{
    QPointer<Screen> screen(vc);
    showEmptyWithAction(
        static_cast<ViewController *>(vc),
        [screen, action] {
            if (screen)
                (screen.data()->*action)();
        },
        message);
}

// Adds a white overlay over the whole visible view with a grey spinner whose top lies 80 pt above the
// overlay's centre. Each call adds one overlay; each hideLoadingIndicator() removes one.
void showLoadingIndicator(ViewController *vc);
void hideLoadingIndicator(ViewController *vc);

} // namespace ScreenCover
