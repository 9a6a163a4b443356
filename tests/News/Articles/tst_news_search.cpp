// Hot keywords and search: the grid (keywords that are not text left out), the request text, paging,
// answers of an older search dropped, the history's order and clearing (written at once), and what a
// tap on a result records and opens; against the stand-in portal.
#include "Articles/GameHeadlineCell.h"
#include "Articles/KeywordsCell.h"
#include "Articles/NewsCell.h"
#include "Articles/NewsKeywordsViewController.h"
#include "Articles/NewsSearchViewController.h"
#include "Articles/ReadNewsManager.h"
#include "Common/LineSpacedLabel.h"
#include "Common/QXCommon.h"
#include "NamedScreen.h"
#include "NavigationWindowFixture.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/SearchBar.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

// Builds `count` result rows whose "aid" is a string counted up from `firstId`, with the matching
// title "结果N" and type "news". For example, results(3) gives aids "1", "2" and "3", so the row at
// index 1 carries aid "2", which the tap tests below rely on.
QJsonArray results(int count, int firstId = 1)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"aid", QString::number(firstId + i)},
                                {"longtitle", QString("结果%1").arg(firstId + i)},
                                {"type", "news"}});
    return rows;
}

// Reads the stored search keywords and turns each into a string. If nothing is stored, the
// QVariant converts to an empty list, so the result is empty rather than failing.
QStringList history()
{
    QStringList keywords;
    for (const QVariant &keyword : QXCommon::getAllSearchKeywords().toList())
        keywords << keyword.toString();
    return keywords;
}
} // namespace

// The navigation stack, window, clock and inFlight() used unqualified below are not declared in
// this class, so the tests lean on the privately inherited window fixture for them.
class TestNewsSearch : public QObject, private NavigationWindowFixture
{
    Q_OBJECT

    NewsSearchViewController *pushSearch(const QString &keyword = QString())
    {
        // The keyword is set before the push, and the push has no animation, so the screen is on
        // top at once. With a non-empty keyword, the tests expect it to start searching by itself
        // and fill its first page.
        auto *search = new NewsSearchViewController;
        search->setKeyword(keyword);
        navigation->pushViewController(search, false);
        return search;
    }

private slots:
    // Registers a named screen for NewsDetailViewController in "Main", so opening a result leaves
    // a NamedScreen on top whose lastBound() shows what was passed to it.
    void initTestCase() { NamedScreen::registerAll("Main", {"NewsDetailViewController"}); }

    // Every test gets a fresh navigation window, and the read-news manager is reloaded before any
    // test body taps a result.
    void init()
    {
        setUpNavigationWindow();
        ReadNewsManager::manager()->reload();
    }

    void cleanup() { tearDownNavigationWindow(); }

    void registeredByName()
    {
        // Both search screens must be reachable by name in the "Main" storyboard, as the
        // hot-keyword screen pushes the search screen from there.
        for (const char *name : {"NewsKeywordsViewController", "NewsSearchViewController"})
            QVERIFY(Storyboard::contains("Main", name));
    }

    // Each row pairs a portal answer with the keywords expected from it. Non-string entries are
    // dropped while the order of the rest is kept. A "hotkeywords" that is not an array, or an
    // answer that is itself an array, yields no keywords.
    void hotKeywordGrid_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QStringList>("keywords");
        QTest::newRow("texts") << QJsonValue(QJsonObject{
                                      {"hotkeywords", QJsonArray{"皮肤", "英雄", "排位", "夏季赛"}}})
                               << QStringList{"皮肤", "英雄", "排位", "夏季赛"};
        QTest::newRow("non-texts skipped")
            << QJsonValue(
                   QJsonObject{{"hotkeywords", QJsonArray{1, "皮肤", QJsonValue(), QJsonObject{}, "英雄"}}})
            << QStringList{"皮肤", "英雄"};
        QTest::newRow("not an array") << QJsonValue(QJsonObject{{"hotkeywords", "皮肤"}}) << QStringList{};
        QTest::newRow("empty") << QJsonValue(QJsonObject{{"hotkeywords", QJsonArray{}}}) << QStringList{};
        QTest::newRow("array answer") << QJsonValue(QJsonArray{"皮肤"}) << QStringList{};
    }

    void hotKeywordGrid()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QStringList, keywords);
        NewsKeywordsViewController screen;
        screen.view();
        screen.bindResponseObject(answer);
        QCOMPARE(screen.hotKeywords(), keywords);
        const QList<Button *> buttons = screen.keywordButtons();
        QCOMPARE(buttons.size(), keywords.size());
        // Three buttons share a row, with 2.5 px between columns and 42.5 px between rows. On a
        // 375 px wide screen, width = 341 / 3 ≈ 113.67. The button at i = 4 then sits at x =
        // qRound(15 + 116.17) = 131 and y = qRound(44 + 42.5) = 87.
        const qreal width = (Window::screenSize().width() - 34) / 3.0;
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons.at(i)->title(), keywords.at(i));
            QCOMPARE(buttons.at(i)->x(), qRound(15 + (i % 3) * (width + 2.5)));
            QCOMPARE(buttons.at(i)->y(), qRound(44 + (i / 3) * 42.5));
        }
        // QRect::bottom() is one less than top plus height, so the head view must end exactly at
        // the last button's lower edge.
        if (!buttons.isEmpty())
            QCOMPARE(screen.headView()->height(), buttons.last()->geometry().bottom() + 1);
    }

    // A keyword's title shrinks to fit its button, down to 9 px; one longer still is cut in its middle
    // with "…", however long.
    void hotKeywordTitlesShrinkThenAreCut()
    {
        // Five characters repeated 60000 times make 300000 characters, far too wide to fit even at
        // the 9 px floor, so this title must be cut.
        const QString huge = QStringLiteral("热门关键词").repeated(60000);
        NewsKeywordsViewController screen;
        screen.view();
        screen.bindResponseObject(
            QJsonObject{{"hotkeywords", QJsonArray{"皮肤", "英雄联盟全球总决赛", huge}}});
        const QList<Button *> buttons = screen.keywordButtons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(0)->font().pixelSize(), 15);
        QCOMPARE(buttons.at(0)->displayedTitle(), QStringLiteral("皮肤"));
        // Whether the nine-character title fits depends on the platform's font metrics, so only
        // the 9–15 px range is checked. The full text is required only when the font did not
        // shrink to the floor.
        const int fitted = buttons.at(1)->font().pixelSize();
        QVERIFY(fitted >= 9 && fitted <= 15);
        if (fitted > 9)
            QCOMPARE(buttons.at(1)->displayedTitle(), QStringLiteral("英雄联盟全球总决赛"));
        QCOMPARE(buttons.at(2)->font().pixelSize(), 9);
        const QString shown = buttons.at(2)->displayedTitle();
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(QStringLiteral("热门")) && shown.endsWith(QStringLiteral("键词")));
        // The cut title must really fit, measured with the button's own font at 9 px.
        QVERIFY(QFontMetrics(buttons.at(2)->font()).horizontalAdvance(shown) <= buttons.at(2)->width());
    }

    // A hot keyword from the portal opens the search screen, which searches at once; the next page
    // sends "start" and the text.
    void hotKeywordSearchesAndPages()
    {
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        auto *keywords = new NewsKeywordsViewController;
        navigation->pushViewController(keywords, false);
        // Waits both for the buttons to be built and for no request to be pending, so the
        // hot-keyword answer has been fully bound.
        WAIT_VERIFY(!keywords->keywordButtons().isEmpty() && inFlight() == 0);
        QVERIFY(!keywords->hotKeywords().isEmpty());
        // The test requires the portal's hot keywords to include "英雄"; its button is looked up by
        // that index.
        const int index = int(keywords->hotKeywords().indexOf("英雄"));
        QVERIFY(index >= 0);
        // Calling the button's action directly must push a search screen that searches without
        // waiting for typing.
        keywords->keywordButtonAction(keywords->keywordButtons().at(index));
        auto *search = qobject_cast<NewsSearchViewController *>(navigation->topViewController());
        QVERIFY(search);
        QVERIFY(search->hidesBottomBarWhenPushed());
        QVERIFY(!search->searchBar()->isEditing());
        // A first page of 10 rows turns infinite scrolling on, the same rule
        // firstPageDecidesPaging checks.
        WAIT_VERIFY(search->list().size() == 10 && inFlight() == 0);
        QVERIFY(search->tableView()->showsInfiniteScrolling());
        // The keyword chosen from the grid is saved into the history like a typed search.
        QCOMPARE(history(), QStringList{"英雄"});
        search->infiniteScroll();
        WAIT_VERIFY(search->list().size() > 10 && inFlight() == 0);
        // The next page's "start" equals the number of rows already shown (10), and the text is
        // sent under both "keyword" and "keywords".
        const Portal::Request next = portal->requests(Portal::Service::Api, "/app/").last();
        QCOMPARE(next.queryValue("class"), "search");
        QCOMPARE(next.queryValue("start"), "10");
        QCOMPARE(next.queryValue("keyword"), "英雄");
        QCOMPARE(next.queryValue("keywords"), "英雄");
        // Once the second page has been appended, the table stops offering more pages.
        QVERIFY(!search->tableView()->showsInfiniteScrolling());
    }

    // The search screen takes typing at once, opened by a click on the hot-keyword screen's field or
    // pushed with its slide; a click into the field after a search shows the history and 取消 again.
    void typingAtOnceAndClickingIntoTheField_data()
    {
        QTest::addColumn<bool>("fromField");
        QTest::newRow("click on the hot-keyword field") << true;
        QTest::newRow("pushed, sliding in") << false;
    }
    void typingAtOnceAndClickingIntoTheField()
    {
        QFETCH(bool, fromField);
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        // One keyword is saved beforehand, so after "hero" is searched the history holds two
        // entries, with "hero" first.
        QXCommon::cacheSearchKeyword("皮肤");
        PointerDrag pointer(&*window);
        // The window is made active so the keys PointerDrag sends reach the focused field.
        QApplication::setActiveWindow(&*window);
        if (fromField) {
            auto *keywords = new NewsKeywordsViewController;
            navigation->pushViewController(keywords, false);
            WAIT_VERIFY(inFlight() == 0);
            SearchBar *field = keywords->searchBar();
            QVERIFY(field->isVisible());
            // A real click in the middle of the hot-keyword screen's field, mapped to window
            // coordinates, must push the search screen.
            pointer.click(field->mapTo(&*window, field->rect().center()));
        } else {
            navigation->pushViewController(new NewsSearchViewController, true);
        }
        auto *search = qobject_cast<NewsSearchViewController *>(navigation->topViewController());
        QVERIFY(search);
        pointer.type("hero");
        // Advancing the clock 1 s lets the slide and any focus changes finish before the field is
        // checked.
        clock->advance(1000);
        SearchBar *bar = search->searchBar();
        QCOMPARE(bar->text(), QString("hero"));
        QVERIFY(bar->textField()->hasFocus());
        QVERIFY(bar->cancelButton()->isVisible());
        QVERIFY(search->showKeywords());

        // Return submits the search. When the answer arrives, the history list, the 取消 button and
        // the field's focus all go away.
        pointer.key(Qt::Key_Return);
        WAIT_VERIFY(inFlight() == 0);
        QVERIFY(!search->showKeywords());
        QVERIFY(!bar->cancelButton()->isVisible());
        QVERIFY(!bar->textField()->hasFocus());

        TextField *field = bar->textField();
        QVERIFY(field->isVisible());
        pointer.click(field->mapTo(&*window, field->rect().center()));
        QVERIFY(search->showKeywords());
        QVERIFY(bar->cancelButton()->isVisible());
        TableView *table = search->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), 3); // two keywords and "清除历史记录"
        auto *row = qobject_cast<KeywordsCell *>(table->cellForRowAtIndexPath({0, 0}));
        QVERIFY(row && row->isVisible());
        QCOMPARE(row->keywordLabel()->text(), QString("hero"));
    }

    // The typed text travels percent-encoded, so "&", "=", "+" and spaces arrive as typed.
    void requestTextIsEncoded()
    {
        PortalFixture portal;
        NewsSearchViewController *search = pushSearch();
        // "&", "=", "+", a space and "#" would each split or change a raw query string; "#" would
        // even start a fragment.
        const QString text = "a&b=c+d 英雄#";
        search->startRequestData(text);
        WAIT_COMPARE(inFlight(), 0);
        const Portal::Request first = portal->requests(Portal::Service::Api, "/app/").last();
        QCOMPARE(first.queryValue("keywords"), text);
        // The first page carries no "start" at all, not "start=0".
        QVERIFY(!first.hasQuery("start"));
        // A raw "b=c" in the fully encoded URL would mean "=" travelled unencoded.
        QVERIFY(!first.url.toString(QUrl::FullyEncoded).contains("b=c"));
        QCOMPARE(search->searchBar()->text(), text);
        // The portal finds nothing for this text, so the list stays empty and the no-results label
        // must be visible.
        QCOMPARE(search->list().size(), 0);
        QVERIFY(screenTexts(search).contains("没有找到相关新闻"));
    }

    // A slow next page of search A, answered after search B started, is not appended to B.
    void staleNextPageDropped()
    {
        PortalFixture portal;
        // Delays now run on the virtual clock, so a delayed answer arrives only when the test
        // advances it.
        portal.delayOnVirtualClock();
        NewsSearchViewController *search = pushSearch("英雄");
        WAIT_VERIFY(search->list().size() == 10 && inFlight() == 0);
        // Only the next-page request of a search is held back 500 ms; first pages still answer at
        // once.
        portal->setFailure("/app/?class=search&start=10", Portal::Failure::delay(500));
        search->infiniteScroll();
        // Two requests mean the first page and the held next page have both been sent.
        WAIT_COMPARE(portal->requests(Portal::Service::Api, "/app/").size(), 2);
        // The portal's answer for "皮肤" has 7 rows, so reaching 7 means search B's first page has
        // been bound.
        search->startRequestData("皮肤");
        WAIT_VERIFY(search->list().size() == 7);
        // Releasing the held page of search A must leave B's rows at 7.
        clock->advance(500);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(search->list().size(), 7);
        QCOMPARE(search->tableView()->numberOfRowsInSection(0), 7);
    }

    // A first page of an older search, or one answered while the history is shown again, is dropped.
    void staleFirstPageDropped()
    {
        PortalFixture portal;
        portal.delayOnVirtualClock();
        NewsSearchViewController *search = pushSearch();
        portal->setFailure("/app/?class=search", Portal::Failure::delay(500));
        search->startRequestData("英雄");
        WAIT_COMPARE(portal->requests(Portal::Service::Api, "/app/").size(), 1);
        // Reopening the history while the first page is still held must make its answer arrive too
        // late to be shown.
        search->searchBarShouldBeginEditing();
        QVERIFY(search->showKeywords());
        clock->advance(500);
        WAIT_COMPARE(inFlight(), 0);
        QVERIFY(search->showKeywords());
        QCOMPARE(search->list().size(), 0);
        QCOMPARE(search->tableView()->numberOfRowsInSection(0), 2); // the history and its clear row
    }

    void firstPageDecidesPaging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("more");
        QTest::newRow("9") << 9 << false;
        QTest::newRow("10") << 10 << true;
    }

    void firstPageDecidesPaging()
    {
        QFETCH(int, count);
        QFETCH(bool, more);
        NewsSearchViewController *search = pushSearch();
        // The second argument marks a first page. Pages hold 10 rows: 9 rows end paging, and 10
        // rows keep it on.
        search->bindResponseObject(results(count), true);
        QCOMPARE(search->tableView()->numberOfRowsInSection(0), count);
        QCOMPARE(search->tableView()->showsInfiniteScrolling(), more);
        // A refused first page empties the table and says so.
        search->bindResponseObject(QJsonObject{{"list", results(3)}}, true);
        QCOMPARE(search->tableView()->numberOfRowsInSection(0), 0);
        QVERIFY(hudTexts(search->view()).contains("数据错误"));
    }

    void blankTextRefused_data()
    {
        // Text made only of spaces, tabs or line breaks counts as blank, the same as empty text.
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
        QTest::newRow("line breaks") << " \n\t ";
    }

    void blankTextRefused()
    {
        QFETCH(QString, text);
        NewsSearchViewController *search = pushSearch();
        search->startRequestData(text);
        // A blank text sends no request, shows the hint and leaves the history untouched.
        QCOMPARE(inFlight(), 0);
        QVERIFY(hudTexts(&*window).contains("搜索内容不能全部为空格"));
        QCOMPARE(history(), QStringList());
    }

    // Searching moves a keyword to the front; the rows follow; the clear row empties the history on
    // screen and on disk at once.
    void historyOrderAndClearing()
    {
        PortalFixture portal;
        NewsSearchViewController *search = pushSearch();
        // Each search is followed by a bound answer. Searching "皮肤" a second time moves it to the
        // front instead of adding a duplicate, so the newest search comes first.
        for (const char *keyword : {"皮肤", "英雄", "排位", "皮肤"}) {
            search->startRequestData(QString::fromUtf8(keyword));
            search->bindResponseObject(results(1), true);
        }
        QCOMPARE(history(), (QStringList{"皮肤", "排位", "英雄"}));
        search->searchBarShouldBeginEditing();
        QVERIFY(search->showKeywords());
        TableView *table = search->tableView();
        // Three keywords plus the clear row make four rows.
        QCOMPARE(table->numberOfRowsInSection(0), 4);
        auto *row = qobject_cast<KeywordsCell *>(table->cellForRowAtIndexPath({0, 1}));
        QVERIFY(row);
        QCOMPARE(row->keywordLabel()->text(), "排位");
        QCOMPARE(table->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "清除历史记录");
        // The delete button of a row removes that keyword.
        row->deleteKeyword();
        QCOMPARE(history(), (QStringList{"皮肤", "英雄"}));
        QCOMPARE(table->numberOfRowsInSection(0), 3);
        // A tap on a keyword searches it and moves it to the front.
        search->didSelectRowAtIndexPath(table, {0, 1});
        QVERIFY(!search->showKeywords());
        QCOMPARE(search->keyword(), "英雄");
        QCOMPARE(history(), (QStringList{"英雄", "皮肤"}));
        search->searchBarShouldBeginEditing();
        // With two keywords, row 2 is the clear row; selecting it empties the table at once.
        search->didSelectRowAtIndexPath(table, {0, 2});
        QCOMPARE(table->numberOfRowsInSection(0), 0);
        // Cleared on disk too: a new start reads no history.
        UserDefaults::resetStandard();
        QCOMPARE(QXCommon::getAllSearchKeywords(), QVariant());
    }

    void resultTapRecordsAndOpens()
    {
        NewsSearchViewController *search = pushSearch();
        // Three rows with aids "1" to "3" are bound; the tapped row 1 has aid "2".
        search->bindResponseObject(results(3), true);
        auto *cell = qobject_cast<GameHeadlineCell *>(search->tableView()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(cell);
        search->didSelectRowAtIndexPath(search->tableView(), {0, 1});
        // The tap marks aid "2" with status 1 and appends "2," to the cached id list.
        QCOMPARE(ReadNewsManager::manager()->statusOfAid("2"), 1);
        QVERIFY(QXCommon::getCacheNewsID().contains("2,"));
        auto *opened = qobject_cast<NamedScreen *>(navigation->topViewController());
        QVERIFY(opened);
        // The opened screen is given only the aid and the type, not the title.
        QCOMPARE(opened->lastBound(), QVariantMap({{"aid", "2"}, {"type", "news"}}));
    }

    // A tapped result without an item id records nothing and keeps its title's colour.
    void resultWithoutIdStaysUnread_data()
    {
        QTest::addColumn<QJsonValue>("aid");
        // The id is tested absent, as an empty string and as JSON null.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("empty") << QJsonValue("");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void resultWithoutIdStaysUnread()
    {
        QFETCH(QJsonValue, aid);
        NewsSearchViewController *search = pushSearch();
        QJsonArray rows = results(3);
        QJsonObject row = rows.at(1).toObject();
        row.remove("aid");
        // An undefined value stands for a key that was removed and not put back.
        if (!aid.isUndefined())
            row.insert("aid", aid);
        rows.replace(1, row);
        search->bindResponseObject(rows, true);
        // A short advance lets the table lay out its cells, so the cell is visible before it is
        // clicked.
        clock->advance(100);
        auto *cell = qobject_cast<GameHeadlineCell *>(search->tableView()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(cell && cell->isVisible());
        // A real mouse click goes through the table's own tap handling instead of calling
        // didSelectRowAtIndexPath.
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        clock->advance(500);
        // Besides keeping the unread colour, nothing is written to "readNewsMutableDictionary" and
        // no id is cached.
        QCOMPARE(cell->longTitleLabel()->textColor(), NewsCell::kUnreadTitleColor);
        QCOMPARE(UserDefaults::standard().value("readNewsMutableDictionary"), QVariant());
        QVERIFY(QXCommon::getCacheNewsID().isEmpty());
    }

    void cancelPopsWithoutAnimation()
    {
        NewsSearchViewController *search = pushSearch();
        // The search screen shows 取消 from the start; clicking it pops the screen with no clock
        // advance.
        QVERIFY(search->searchBar()->showsCancelButton());
        search->searchBarCancelButtonClicked();
        QVERIFY(navigation->topViewController() != search);
    }

private:
    // Collects the texts of labels that would be visible whenever the screen's view is shown, so
    // labels under a hidden parent are left out.
    static QStringList screenTexts(ViewController *screen)
    {
        QStringList texts;
        for (QLabel *label : screen->view()->findChildren<QLabel *>())
            if (label->isVisibleTo(screen->view()))
                texts << label->text();
        return texts;
    }
};

// A class with Q_OBJECT declared in a .cpp needs its generated moc file included here.
QTEST_MAIN(TestNewsSearch)
#include "tst_news_search.moc"
