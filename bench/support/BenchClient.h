#pragma once

#include "AppDelegate.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsListViewController.h"
#include "Common/QXTabBarViewController.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Settings.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePushClient.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/NavigationController.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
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

// Runs the client in this process: the application object, configure(), then body(delegate), which
// launches the client and runs the event loop; returns what body returns.
template <typename Body> int run(int &argc, char *argv[], Body body)
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));
    configure(QApplication::arguments());
    AppDelegate delegate;
    return body(delegate);
}

// The news index of the client's first tab, once it is there.
inline NewsIndexViewController *newsIndex(AppDelegate &delegate)
{
    Window *window = delegate.window();
    auto *tabs = window ? qobject_cast<QXTabBarViewController *>(window->rootViewController()) : nullptr;
    auto *nav = tabs ? qobject_cast<NavigationController *>(tabs->selectedViewController()) : nullptr;
    return nav ? qobject_cast<NewsIndexViewController *>(nav->viewControllers().value(0)) : nullptr;
}

// Its first page, once it is there.
inline NewsListViewController *firstPage(AppDelegate &delegate)
{
    NewsIndexViewController *index = newsIndex(delegate);
    return index ? qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().value(0))
                 : nullptr;
}

} // namespace BenchClient
