// Binds channel lists of 20,000 and 40,000 valid entries (as the portal could send them) to the news
// index on screen, then opens the channel editor and scrolls its other channels to the end. Each step
// runs the paints it left pending, as the event loop would, so the time is the longest the window would
// not answer. Prints each step's time against the goal (no main-loop stall over 100 ms) and against
// the floor: the same steps with the 20 channels the strip holds.
#include "Articles/NewsIndexViewController.h"
#include "Articles/TagsEditView.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "UI/NavigationController.h"
#include "UI/ScrollView.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <functional>
#include <optional>

namespace {
constexpr double kGoalMs = 100;

QJsonObject channelList(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(
            QJsonObject{{"key", QStringLiteral("频道%1").arg(i)},
                        {"value", QStringLiteral("http://127.0.0.1:1/app/?class=list&typeid=%1").arg(i)},
                        {"typename", i % 7 == 0 ? QStringLiteral("新") : QString()},
                        {"state", i < 3 ? 2 : (i < 10 ? 1 : 0)}});
    return QJsonObject{{"code", 1}, {"data", QJsonObject{{"new", "7"}, {"list", list}}}};
}

// Milliseconds the step and the paints it leaves take.
double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

struct Figures
{
    double bind = 0;
    double open = 0;
    double scroll = 0;
};

Figures run(int count)
{
    VirtualClock clock;
    TestDataFolder folder;
    std::optional<Window> window;
    window.emplace();
    auto *index =
        qobject_cast<NewsIndexViewController *>(Storyboard::instantiate("Main", "NewsIndexViewController"));
    index->setNeedFetchData(false);
    window->setRootViewController(new NavigationController(index));
    window->show();
    QApplication::processEvents();

    const QJsonObject answer = channelList(count);
    Figures figures;
    figures.bind = timed([&] { index->bindResponseObject(answer); });
    TagsEditView *editor = index->tagsEditView();
    // Opening: the tap and its first frame (the animation's later frames each draw the same widgets).
    figures.open = timed([&] { editor->arrowsButtonAction(); });
    clock.advance(TagsEditView::kOpenMs + 20);
    QApplication::processEvents();
    ScrollView *others = editor->otherScrollView();
    figures.scroll = timed([&] {
        others->setContentOffset(QPointF(0, others->contentSize().height() - others->height()), false);
    });
    window.reset();
    clock.advance(3000);
    return figures;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const Figures floor = run(TagsEditView::kMaximumTags);
    std::printf("channel list: goal %.0f ms per step; floor (%d channels): bind %.1f ms, open the editor "
                "%.1f ms, scroll its other channels to the end %.1f ms\n",
                kGoalMs, TagsEditView::kMaximumTags, floor.bind, floor.open, floor.scroll);
    for (const int count : {20000, 40000}) {
        const Figures figures = run(count);
        std::printf("%d channels: bind %.1f ms, open the editor %.1f ms, scroll to the end %.1f ms (goal "
                    "%.0f ms)\n",
                    count, figures.bind, figures.open, figures.scroll, kGoalMs);
    }
    return 0;
}
