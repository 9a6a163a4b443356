// The channel index: pages and tabs built from the reader's channels, bad entries skipped, the retry
// view for a list without channels, tab selection and swipes kept in step, and the channel strip that
// opens the editor.
#include "Articles/ColumnListTableViewController.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsListViewController.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"

#include "Common/UIViewController+Additional.h"
#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "Services/FakeAnalytics.h"
#include "Services/Services.h"
#include "UI/Button.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/PageViewController.h"
#include "UI/Storyboard.h"
#include "UI/ViewTag.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

QJsonObject channel(const QString &key, const QString &value, int state = 1)
{
    return QJsonObject{{"key", key}, {"value", value}, {"state", state}};
}

QJsonObject answer(const QJsonArray &list)
{
    return QJsonObject{{"code", 1}, {"data", QJsonObject{{"new", "6"}, {"list", list}}}};
}

// Channel URLs on a closed port: the pages' own loads fail quietly.
const QString kBase = QStringLiteral("http://127.0.0.1:1/app/?class=list&typeid=");
} // namespace

class TestNewsIndex : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<Window> window;
    NewsIndexViewController *index = nullptr;

    NewsListViewController *page(int i) const
    {
        return qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().value(i));
    }
    // A click where the widget's centre is, on whatever the pointer hits there (which must be the widget).
    void clickOn(QWidget *widget)
    {
        const QPoint centre = widget->mapTo(window.operator->(), widget->rect().center());
        QWidget *hit = window->childAt(centre);
        QCOMPARE(hit, widget);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window.operator->(), centre));
    }

private slots:
    void init()
    {
        clock.emplace();
        folder.emplace();
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        window.emplace();
        index = qobject_cast<NewsIndexViewController *>(
            Storyboard::instantiate("Main", "NewsIndexViewController"));
        QVERIFY(index);
        index->setNeedFetchData(false); // the tests bind the answers themselves
        window->setRootViewController(new NavigationController(index));
        window->show();
    }

    void cleanup()
    {
        window.reset();
        clock->advance(3000);
        flushDeletes();
        Services::setAnalytics(nullptr);
        folder.reset();
        clock.reset();
    }

    void pageViewWhileOnScreen()
    {
        auto *analytics = static_cast<FakeAnalytics *>(Services::analytics());
        QCOMPARE(analytics->openPages, QStringList{"新闻列表页"});
        index->navigationController()->pushViewController(new ViewController, false);
        clock->advance(1000);
        QCOMPARE(analytics->ended, QStringList{"新闻列表页"});
        QVERIFY(analytics->openPages.isEmpty());
    }

    // The bar shows the title "资讯" and the search button on the right, at every width.
    void barShowsTitleAndSearchButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320;
        QTest::newRow("375") << 375;
        QTest::newRow("414") << 414;
    }

    void barShowsTitleAndSearchButton()
    {
        QFETCH(int, width);
        window->setScreenSize(QSize(width, 667));
        clock->advance(100);
        NavigationBar *bar = index->navigationController()->navigationBar();
        QCOMPARE(bar->width(), width);
        QCOMPARE(bar->rightItemViews().size(), 1);
        QWidget *search = bar->rightItemViews().first();
        QVERIFY(search->isVisible());
        QVERIFY(search->x() > width / 2 && search->x() + search->width() <= width);
        QWidget *title = index->navigationItem()->titleView();
        QVERIFY(title);
        QCOMPARE(title->parentWidget(), bar);
        QVERIFY(title->isVisible());
        QVERIFY(title->width() > 0 && title->x() + title->width() <= search->x());
    }

    void searchButtonPushesTheKeywordsScreenByName()
    {
        NavigationController *navigation = index->navigationController();
        QVERIFY(index->navigationItem()->rightBarButtonItem());
        index->showNewsSearchViewController();
        clock->advance(1000);
        QCOMPARE(navigation->viewControllers().size(), 2);
        QCOMPARE(navigation->topViewController()->metaObject()->className(), "NewsKeywordsViewController");
        QVERIFY(navigation->topViewController()->hidesBottomBarWhenPushed());
    }

    void badEntriesGetNoPage()
    {
        index->bindResponseObject(
            answer({QJsonValue("not a channel"), channel("头条", kBase + "1"), channel("", kBase + "2"),
                    channel("空", ""), QJsonObject{{"key", 3}, {"value", kBase + "3"}},
                    channel("本地", "file:///etc/passwd"), channel("英雄联盟", kBase + "4")}));
        QCOMPARE(index->newsListViewControllerArray().size(), 2);
        QCOMPARE(page(0)->key(), "头条");
        // "index" is the channel's position in the answer, bad entries counted: no page has 0, so no
        // banner scrolls by itself.
        QCOMPARE(page(0)->index(), 1);
        QCOMPARE(page(1)->key(), "英雄联盟");
        QCOMPARE(page(1)->index(), 6);
        QCOMPARE(index->tagsEditView()->segmentedItems(), QStringList({"头条", "英雄联盟"}));
        QCOMPARE(page(0)->newsNavigationController(), index->navigationController());
        QCOMPARE(index->newsPageViewController()->viewControllers().value(0), page(0));
        QVERIFY(index->segmentedControl());
        QVERIFY(!index->needFetchData());
    }

    // A key listed twice: the page comes from the entry that can have one, and its "index" is that
    // entry's position, so its banner does not scroll by itself.
    void keyListedTwiceTakesThePositionOfItsPage()
    {
        index->bindResponseObject(answer({QJsonObject{{"key", "头条"}, {"value", ""}},
                                          QJsonObject{{"key", "头条"}, {"value", kBase + "1"}}}));
        QCOMPARE(index->newsListViewControllerArray().size(), 1);
        QCOMPARE(page(0)->key(), "头条");
        QCOMPARE(page(0)->index(), 1);
    }

    void valueIsEscaped()
    {
        QCOMPARE(NewsIndexViewController::escapedValue("http://127.0.0.1:1/app/?class=list&key=英雄 联盟"),
                 "http://127.0.0.1:1/app/?class=list&key=%E8%8B%B1%E9%9B%84%20%E8%81%94%E7%9B%9F");
        QCOMPARE(NewsIndexViewController::escapedValue("ftp://127.0.0.1/x"), QString());
        QCOMPARE(NewsIndexViewController::escapedValue("javascript:alert(1)"), QString());
    }

    void columnChannelGetsTheColumnList()
    {
        index->bindResponseObject(answer({channel("专栏", "whatever"), channel("头条", kBase + "1")}));
        QCOMPARE(index->newsListViewControllerArray().size(), 2);
        QVERIFY(!page(0));
        QVERIFY(qobject_cast<ColumnListTableViewController *>(index->newsListViewControllerArray().at(0)));
        QVERIFY(page(1));
    }

    void answerWithoutChannelsOffersRetry_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("message");
        QTest::newRow("not a dictionary") << QJsonValue(QJsonArray{}) << true;
        QTest::newRow("no data") << QJsonValue(QJsonObject{{"code", 1}}) << false;
        QTest::newRow("empty list") << QJsonValue(answer({})) << false;
        QTest::newRow("only bad entries") << QJsonValue(answer({QJsonValue(1), channel("x", "")})) << false;
    }

    void answerWithoutChannelsOffersRetry()
    {
        QFETCH(QJsonValue, body);
        QFETCH(bool, message);
        index->setNeedFetchData(true);
        index->bindResponseObject(body);
        QVERIFY(index->needFetchData());
        QCOMPARE(index->newsListViewControllerArray().size(), 0);
        QCOMPARE(hudTexts(index->view()).contains("数据错误"), message);
        // Every such answer leaves the retry view on screen, not a blank tab.
        QWidget *retry = ViewTag::find(index->view(), ScreenCover::kEmptyViewTag);
        QVERIFY(retry && retry->isVisible());
        clock->advance(1500);
        QVERIFY(retry->isVisible());
        // A good answer later builds the pages and removes the retry view.
        index->bindResponseObject(answer({channel("头条", kBase + "1")}));
        QCOMPARE(index->newsListViewControllerArray().size(), 1);
        QVERIFY(!ViewTag::find(index->view(), ScreenCover::kEmptyViewTag));
        QVERIFY(!index->needFetchData());
    }

    // The strip over the pages is the channel editor's: the fixed and the subscribed channels, the dot
    // of a newer channel list, and the arrow that opens the editor over the pages and closes it again.
    // A first start subscribes to the channels the list marks so; a channel subscribed in the editor
    // gets its page when the editor closes.
    void stripOpensTheChannelEditor()
    {
        index->bindResponseObject(answer({channel("头条", kBase + "1", 2), channel("英雄联盟", kBase + "2"),
                                          channel("电竞", kBase + "3"), channel("图片", kBase + "5", 0)}));
        TagsEditView *strip = index->tagsEditView();
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->geometry(), QRect(0, 0, 375, TagsEditView::kBarHeight));
        QVERIFY(!index->segmentedControl()->isVisible());
        QCOMPARE(strip->segmentedControl()->items(), QStringList({"头条", "英雄联盟", "电竞"}));
        QCOMPARE(index->newsListViewControllerArray().size(), 3);
        QCOMPARE(index->newsPageViewController()->view()->y(), TagsEditView::kBarHeight);
        QCOMPARE(TagsEditView::keysOf(UserDefaults::standard().arrayForKey("collectedTags")),
                 QStringList({"英雄联盟", "电竞"}));
        QVERIFY(strip->redPoint() && strip->redPoint()->isVisible());

        clickOn(strip->arrowsButton());
        clock->advance(TagsEditView::kOpenMs + 20);
        QVERIFY(strip->isOpen());
        QVERIFY(!strip->redPoint());
        QCOMPARE(strip->geometry(), index->view()->rect()); // over the pages
        Button *other = strip->otherButtons().value(0);
        QVERIFY(other && other->isVisible());
        QCOMPARE(other->title(), "图片");

        clickOn(other); // subscribes
        clock->advance(TagsEditView::kMoveMs + 20);
        clickOn(strip->arrowsButton());
        clock->advance(TagsEditView::kOpenMs + 20);
        QVERIFY(!strip->isOpen());
        QCOMPARE(strip->height(), TagsEditView::kBarHeight);
        QCOMPARE(strip->segmentedControl()->items(), QStringList({"头条", "英雄联盟", "电竞", "图片"}));
        QCOMPARE(index->newsListViewControllerArray().size(), 4);
        QCOMPARE(page(3)->key(), "图片");
        QCOMPARE(TagsEditView::keysOf(UserDefaults::standard().arrayForKey("collectedTags")),
                 QStringList({"英雄联盟", "电竞", "图片"}));

        // A tap on a strip title shows its page.
        clickOn(strip->segmentedControl()->buttonArray().at(2));
        clock->advance(1000);
        QCOMPARE(index->newsPageViewController()->viewControllers().value(0), page(2));
    }

    // A list that marks no channel as fixed or subscribed: a first start subscribes to its channels as
    // listed, so the news tab has their pages.
    void listWithoutStatesSubscribesToItsChannels()
    {
        index->bindResponseObject(
            answer({QJsonObject{{"key", "头条"}, {"value", kBase + "1"}}, channel("图片", kBase + "5", 0)}));
        QCOMPARE(index->newsListViewControllerArray().size(), 2);
        QCOMPARE(index->tagsEditView()->segmentedItems(), QStringList({"头条", "图片"}));
        QCOMPARE(TagsEditView::keysOf(UserDefaults::standard().arrayForKey("collectedTags")),
                 QStringList({"头条", "图片"}));
    }

    // The reader removed every subscription while a fixed channel was listed ("collectedTags" is []),
    // and a later list fixes none: the tab shows the list's own channels instead of the retry view, its
    // strip opens the editor, and the stored choice stays as the reader left it.
    void storedEmptySubscriptionsNeverHideTheList_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("subscribed by default")
            << QJsonArray{channel("头条", kBase + "1"), channel("图片", kBase + "5", 0),
                          channel("电竞", kBase + "3")}
            << QStringList({"头条", "电竞"});
        QTest::newRow("none subscribed")
            << QJsonArray{channel("头条", kBase + "1", 0), channel("图片", kBase + "5", 0)}
            << QStringList({"头条", "图片"});
    }

    void storedEmptySubscriptionsNeverHideTheList()
    {
        QFETCH(QJsonArray, list);
        QFETCH(QStringList, shown);
        UserDefaults::standard().setValue("collectedTags", QVariantList());
        index->setNeedFetchData(true);
        index->bindResponseObject(answer(list));
        QCOMPARE(index->newsListViewControllerArray().size(), shown.size());
        QCOMPARE(page(0)->key(), shown.first());
        QCOMPARE(index->newsPageViewController()->viewControllers().value(0), page(0));
        QVERIFY(page(0)->view()->isVisible());
        QVERIFY(!ViewTag::find(index->view(), ScreenCover::kEmptyViewTag));
        QVERIFY(!index->needFetchData());
        TagsEditView *strip = index->tagsEditView();
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->segmentedControl()->items(), shown);
        QVERIFY(UserDefaults::standard().arrayForKey("collectedTags").isEmpty());

        clickOn(strip->arrowsButton());
        clock->advance(TagsEditView::kOpenMs + 20);
        QVERIFY(strip->isOpen());
        QCOMPARE(strip->geometry(), index->view()->rect());
    }

    // A channel list of twenty thousand channels: the reader's channels stay within the 20 the strip
    // holds, so the strip and the pages are made for 20, and the editor offers the others among the
    // first kMaximumChannels listed.
    void longChannelListKeepsTheStripToTwenty()
    {
        QJsonArray list;
        for (int i = 0; i < 20000; ++i)
            list.append(channel("频道" + QString::number(i), kBase + QString::number(i), i < 2 ? 2 : 1));
        index->bindResponseObject(answer(list));
        QCOMPARE(index->newsListViewControllerArray().size(), TagsEditView::kMaximumTags);
        QCOMPARE(index->tagsEditView()->segmentedControl()->buttonArray().size(), TagsEditView::kMaximumTags);
        QCOMPARE(index->segmentedControl()->buttonArray().size(), TagsEditView::kMaximumTags);
        QCOMPARE(UserDefaults::standard().arrayForKey("collectedTags").size(),
                 TagsEditView::kMaximumTags - 2);
        const QVariantList others = index->tagsEditView()->otherTags();
        QCOMPARE(others.size(), NewsIndexViewController::kMaximumChannels - TagsEditView::kMaximumTags);
        QCOMPARE(TagsEditView::keysOf(others).last(),
                 "频道" + QString::number(NewsIndexViewController::kMaximumChannels - 1));
    }

    // Only the channels the index binds count for keeping a list as the offline copy: a list whose
    // one channel with a page comes after them would bind no page.
    void offlineCopyNeedsAPageAmongTheChannelsRead_data()
    {
        QTest::addColumn<int>("withPage");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the first") << 0 << true;
        QTest::newRow("the last read") << NewsIndexViewController::kMaximumChannels - 1 << true;
        QTest::newRow("past those read") << NewsIndexViewController::kMaximumChannels << false;
    }
    void offlineCopyNeedsAPageAmongTheChannelsRead()
    {
        QFETCH(int, withPage);
        QFETCH(bool, kept);
        QJsonArray list;
        for (int i = 0; i <= NewsIndexViewController::kMaximumChannels; ++i)
            list.append(
                channel("频道" + QString::number(i), i == withPage ? kBase + QString::number(i) : ""));
        QCOMPARE(index->acceptsResponseObject(answer(list)), kept);
    }

    void tabsAndPagesStayInStep()
    {
        index->bindResponseObject(answer(
            {channel("头条", kBase + "1"), channel("英雄联盟", kBase + "2"), channel("电竞", kBase + "3")}));
        PageViewController *pages = index->newsPageViewController();
        QCOMPARE(index->viewControllerBeforeViewController(pages, page(0)), nullptr);
        QCOMPARE(index->viewControllerAfterViewController(pages, page(2)), nullptr);
        QCOMPARE(index->viewControllerAfterViewController(pages, page(0)), page(1));
        // Only the page on show has loaded (and so asked for its list); its neighbour loads when shown.
        QVERIFY(page(0)->isViewLoaded());
        QVERIFY(!page(1)->isViewLoaded() && !page(2)->isViewLoaded());
        index->onSelectedIndex(2, index->segmentedControl());
        QVERIFY(page(2)->isViewLoaded());
        QVERIFY(!page(1)->isViewLoaded());
        clock->advance(1000);
        QCOMPARE(index->currentIndex(), 2);
        QCOMPARE(pages->viewControllers().value(0), page(2));
        index->onSelectedIndex(0, index->segmentedControl());
        clock->advance(1000);
        QCOMPARE(index->currentIndex(), 0);
        QCOMPARE(pages->viewControllers().value(0), page(0));
    }
};

QTEST_MAIN(TestNewsIndex)
#include "tst_news_index.moc"
