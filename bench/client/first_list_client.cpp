// The client side of bench_first_list: the client as a reader starts it, linking what the client links
// (and none of the benchmark's portal), started by bench_first_list with "--data-dir", "--hosts" and
// "--window-size". It prints "painted <peak KiB>" once the first channel's first page has painted and
// quits.
#include "AppDelegate.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsListViewController.h"
#include "BenchClient.h"
#include "Common/QXTabBarViewController.h"
#include "PeakMemory.h"

#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {
void report()
{
    std::printf("painted %ld\n", peakMemoryKiB());
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// Reports once a paint reaches a widget for which the test holds.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<bool(QObject *)> painted) : m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && m_painted(watched)) {
            m_done = true;
            // The report goes out once this paint has ended.
            QTimer::singleShot(0, qApp, report);
        }
        return false;
    }

private:
    std::function<bool(QObject *)> m_painted;
    bool m_done = false;
};

// The first page of the news index, once it is there.
NewsListViewController *firstPage(AppDelegate &delegate)
{
    Window *window = delegate.window();
    auto *tabs = window ? qobject_cast<QXTabBarViewController *>(window->rootViewController()) : nullptr;
    auto *nav = tabs ? qobject_cast<NavigationController *>(tabs->selectedViewController()) : nullptr;
    auto *index = nav ? qobject_cast<NewsIndexViewController *>(nav->viewControllers().value(0)) : nullptr;
    return index ? qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().value(0))
                 : nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));
    const QStringList arguments = QApplication::arguments();
    BenchClient::configure(arguments);

    AppDelegate delegate;
    PaintWatch watch([&delegate](QObject *watched) {
        NewsListViewController *page = firstPage(delegate);
        if (!page || page->list().isEmpty() || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<QWidget *>(watched);
        return widget == page->tableView() || page->tableView()->isAncestorOf(widget);
    });
    app.installEventFilter(&watch);
    if (!delegate.didFinishLaunching())
        return 1;
    return QApplication::exec();
}
