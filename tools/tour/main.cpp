// The screenshot tour: runs the client (offscreen, or on the display given) against the in-process
// stand-in portal at the screen widths 320, 375 and 414 and writes one PNG per step of tourSteps() to
// the folder given as argument (default: build/tour).
#include "TourContext.h"
#include "TourRun.h"
#include "TourStep.h"

#include "PortalFixture.h"

#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

namespace {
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

    // The portal's slow answers wait on the virtual clock of the width being shown, not in real time.
    portal.delayOnVirtualClock();

    bool ok = true;
    const QString target = QDir(folder).absolutePath();
    for (const QSize &screen : kTourScreens) {
        ok = runTour(screen, portal.portal(),
                     [&target](const TourStep &step, TourContext &tour, Window *window) {
                         const QString file =
                             QStringLiteral("%1/%2-%3.png").arg(target).arg(tour.width).arg(step.name);
                         if (!snapshot(window).save(file)) {
                             QTextStream(stderr) << "tour: cannot write " << file << '\n';
                             return false;
                         }
                         QTextStream(stdout) << file << '\n';
                         return true;
                     }) &&
             ok;
    }
    return ok ? 0 : 1;
}
