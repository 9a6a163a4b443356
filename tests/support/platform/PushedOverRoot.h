#pragma once

#include "UI/NavigationController.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QPointer>
#include <QSize>
#include <QVariantMap>

// A screen bound with `data` and pushed above a plain root screen of a navigation controller in a key
// window of the given size: a page as the reader reaches it, with a back button that pops it.
template <class Screen> struct PushedOverRoot
{
    explicit PushedOverRoot(const QVariantMap &data, const QSize &size = Window::kDefaultSize) : window(size)
    {
        nav = new NavigationController(new ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        page = new Screen;
        page->bindData(data);
        nav->pushViewController(page, false);
    }

    // How many screens of the kind the navigation controller holds.
    template <class Kind> int screensOf() const
    {
        int count = 0;
        for (ViewController *screen : nav->viewControllers())
            count += qobject_cast<Kind *>(screen) != nullptr;
        return count;
    }

    Window window;
    NavigationController *nav = nullptr;
    QPointer<Screen> page;
};
