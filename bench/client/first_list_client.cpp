// The client side of bench_first_list: the client as a reader starts it, linking what the client links
// (and none of the benchmark's portal), started by bench_first_list with "--data-dir", "--hosts" and
// "--window-size". It prints "painted <peak KiB>" once the first channel's first page has painted and
// quits.
#include "Articles/NewsListViewController.h"
#include "BenchClient.h"
#include "PeakMemory.h"

#include "UI/TableView.h"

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

} // namespace

int main(int argc, char *argv[])
{
    return BenchClient::run(argc, argv, [](AppDelegate &delegate) {
        PaintWatch watch([&delegate](QObject *watched) {
            NewsListViewController *page = BenchClient::firstPage(delegate);
            if (!page || page->list().isEmpty() || !watched->isWidgetType())
                return false;
            const auto *widget = static_cast<QWidget *>(watched);
            return widget == page->tableView() || page->tableView()->isAncestorOf(widget);
        });
        qApp->installEventFilter(&watch);
        if (!delegate.didFinishLaunching())
            return 1;
        return QApplication::exec();
    });
}
