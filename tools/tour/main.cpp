// The screenshot tour: runs the client (offscreen, or on the display given) against the in-process
// stand-in portal at the screen widths 320, 375 and 414 and writes one PNG per step of tourSteps() to
// the folder given as argument (default: build/tour).
#include "TourContext.h"
#include "TourStep.h"

#include "AppDelegate.h"
#include "Common/QXCommon.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePushClient.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

#include <memory>

namespace {
struct Screen
{
    int width;
    int height;
};
constexpr Screen kScreens[] = {{320, 568}, {375, 667}, {414, 736}};
constexpr int kSettleMs = 1000;

// The window as shown. On a real display (xcb, e.g. under Xvfb) the screen is read back, so pages
// that the web engine composites itself are in the picture; offscreen the widgets paint themselves
// (web pages stay blank there).
QImage snapshot(Window *window)
{
    QApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->screen()) {
        // The web engine draws its frames on its own time: give it a moment to show the last one.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 400)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return window->screen()->grabWindow(window->winId()).toImage();
    }
    return window->grab().toImage();
}

bool runAtWidth(const Screen &screen, const QString &folder, Portal &portal)
{
    TestDataFolder data;
    VirtualClock clock;
    auto push = std::make_unique<FakePushClient>();
    FakePushClient &pushClient = *push;
    Services::setPush(std::move(push));
    Services::setSocial(std::make_unique<FakeSocialClient>());
    Services::setAnalytics(std::make_unique<FakeAnalytics>());
    Services::setKeychain(std::make_unique<FakeKeychain>());
    // A new session for each width, read from its own data folder.
    QXUser::resetSharedInstance();
    // This reader has answered the rating prompt already, so it does not come up over a later step.
    UserDefaults::standard().setValue(QStringLiteral("LastVersionKey"), QXCommon::bundleVersion());

    bool ok = true;
    {
        AppDelegate app;
        app.didFinishLaunching();
        Window *window = app.window();
        window->setScreenSize(QSize(screen.width, screen.height));
        clock.advance(kSettleMs);
        auto *tabs = qobject_cast<QXTabBarViewController *>(window->rootViewController());
        TourContext context{app, clock, pushClient, *tabs, portal, screen.width};
        for (const TourStep &step : tourSteps()) {
            step.run(context);
            clock.advance(step.settleMs);
            const QString file = QStringLiteral("%1/%2-%3.png").arg(folder).arg(screen.width).arg(step.name);
            if (!snapshot(window).save(file)) {
                QTextStream(stderr) << "tour: cannot write " << file << '\n';
                ok = false;
            } else {
                QTextStream(stdout) << file << '\n';
            }
        }
    }
    clock.advance(kSettleMs);
    QXUser::resetSharedInstance();
    Services::reset();
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WebView::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));

    const QStringList arguments = QApplication::arguments();
    const QString folder =
        arguments.size() > 1
            ? arguments.at(1)
            : QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("../../tour"));
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "tour: cannot make " << folder << '\n';
        return 1;
    }

    PortalFixture portal;
    if (!portal.isRunning()) {
        QTextStream(stderr) << "tour: the stand-in portal did not start\n";
        return 1;
    }

    // Slow answers wait on the virtual clock of the width being shown, not in real time.
    portal->setDelayRunner([](int ms, QObject *context, std::function<void()> send) {
        Scheduler::after(ms, std::move(send), context);
    });

    bool ok = true;
    for (const Screen &screen : kScreens) {
        ok = runAtWidth(screen, QDir(folder).absolutePath(), portal.portal()) && ok;
        portal->clearFailures();
    }
    return ok ? 0 : 1;
}
