// The routing table of news items: the screen and bind dictionary per type, sub-type and variant,
// the navigation background, and what a tap opens on a real navigation stack.
#include "Common/NewsRouter.h"
#include "NamedScreen.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QTest>

#include <optional>

using Variant = NewsRouter::Variant;
// Registers Variant with the meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(NewsRouter::Variant)

namespace {
// Builds a list item with aid "1024", a title and a picture link; QVariantMap::insert(map)
// replaces keys already present, so the given fields override these defaults, and item({}) yields
// an item with no type at all.
QVariantMap item(const QVariantMap &fields)
{
    QVariantMap item{{"aid", "1024"}, {"title", "英雄上线"}, {"litpic", "http://127.0.0.1/p.jpg"}};
    item.insert(fields);
    return item;
}

// Expected navigation backgrounds: kBlack for pictures in the pager, kCosNews for albums opened
// from the news list or a special page, kCosLight for albums opened from search or favourites.
const QColor kBlack(Qt::black);
const QColor kCosNews(40, 32, 73);
const QColor kCosLight(246, 246, 246);
} // namespace

// Each test gets a fresh virtual clock, data folder and shown window, and log collects every
// DebugLog line written during that test.
class TestNewsRouter : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<Window> window;
    QStringList log;

private slots:
    // Every identifier a route can name gets a factory making a NamedScreen: four on "Main" and
    // the album on "cos", the only storyboard table() expects for CosDetailViewController.
    void initTestCase()
    {
        for (const char *id : {"PicturePageViewController", "VideoViewController",
                               "SpecialTableViewController", "NewsDetailViewController"}) {
            // The name is captured by value, so each factory keeps its own copy after the loop
            // variable moves on.
            const QString name = QString::fromLatin1(id);
            Storyboard::registerScreen("Main", name, [name] { return new NamedScreen(name); });
        }
        Storyboard::registerScreen("cos", "CosDetailViewController",
                                   [] { return new NamedScreen("CosDetailViewController"); });
    }

    void init()
    {
        clock.emplace();
        folder.emplace();
        window.emplace();
        window->show();
        log.clear();
        // The sink appends to this test's log; cleanup() removes it again before the window goes.
        DebugLog::setSink([this](const QString &line) { log << line; });
    }

    // The order matters: the sink is cleared before anything else can log, the window is
    // destroyed, and the clock then runs 2000 ms so work scheduled on it finishes before
    // flushDeletes processes deleted screens and the folder and clock are released.
    void cleanup()
    {
        DebugLog::setSink({});
        window.reset();
        clock->advance(2000);
        ScreenTestHelpers::flushDeletes();
        folder.reset();
        clock.reset();
    }

    // One row per item kind and list variant: the screen the route names, the exact data bound to
    // it, and the navigation background it sets.
    void table_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("bound");
        QTest::addColumn<QColor>("background"); // invalid: unchanged

        // Field sets merged into item(); only type and typechild vary between them.
        const QVariantMap cos{{"type", "pic"}, {"typechild", "cos"}};
        const QVariantMap cos1{{"type", "pic"}, {"typechild", "cos1"}};
        const QVariantMap gif{{"type", "pic"}, {"typechild", "gif"}};
        const QVariantMap video{{"type", "video"}};
        const QVariantMap special{{"type", "special"}, {"typechild", "topic"}};
        const QVariantMap article{{"type", "article"}};
        const QString album = "CosDetailViewController", pager = "PicturePageViewController",
                      page = "NewsDetailViewController";

        // The expected colours for one list variant: pagerColour for a gif row and cosColour for
        // the two album rows. Favourites gives no pager colour, so a gif opened from favourites
        // carries no background.
        struct Screen
        {
            const char *name;
            Variant variant;
            QColor pagerColour, cosColour;
        };
        // Rows 1-3 and 5 are the same for every list screen but their colours.
        for (const Screen &s : {Screen{"news list", Variant::NewsList, kBlack, kCosNews},
                                Screen{"special page", Variant::SpecialPage, kBlack, kCosNews},
                                Screen{"search", Variant::SearchResults, kBlack, kCosLight},
                                Screen{"favourites", Variant::Favourites, QColor(), kCosLight}}) {
            // Row names carry the variant, e.g. "search: gif".
            const QString n = QString::fromLatin1(s.name);
            // Both album children open the album screen on "cos" with aid and typechild bound;
            // type is not passed on.
            QTest::newRow(qPrintable(n + ": cos"))
                << item(cos) << s.variant << album << QVariantMap{{"aid", "1024"}, {"typechild", "cos"}}
                << s.cosColour;
            QTest::newRow(qPrintable(n + ": cos1"))
                << item(cos1) << s.variant << album << QVariantMap{{"aid", "1024"}, {"typechild", "cos1"}}
                << s.cosColour;
            // A gif row binds only aid, without type or typechild.
            QTest::newRow(qPrintable(n + ": gif"))
                << item(gif) << s.variant << pager << QVariantMap{{"aid", "1024"}} << s.pagerColour;
            // Video and article bind aid and type and never set a background, whatever the
            // variant.
            QTest::newRow(qPrintable(n + ": video"))
                << item(video) << s.variant << "VideoViewController"
                << QVariantMap{{"aid", "1024"}, {"type", "video"}} << QColor();
            QTest::newRow(qPrintable(n + ": article"))
                << item(article) << s.variant << page << QVariantMap{{"aid", "1024"}, {"type", "article"}}
                << QColor();
            // An item with no type falls back to the detail page with only aid bound.
            QTest::newRow(qPrintable(n + ": no type"))
                << item({}) << s.variant << page << QVariantMap{{"aid", "1024"}} << QColor();
        }
        // Only the news list opens a special as its own screen, with all three keys bound; from
        // the other three variants it opens the detail page and typechild is dropped.
        QTest::newRow("news list: special")
            << item(special) << Variant::NewsList << "SpecialTableViewController"
            << QVariantMap{{"aid", "1024"}, {"type", "special"}, {"typechild", "topic"}} << QColor();
        // Rows are named by the enum's integer value, e.g. "special from 2".
        for (Variant v : {Variant::SpecialPage, Variant::SearchResults, Variant::Favourites})
            QTest::newRow(qPrintable(QStringLiteral("special from %1").arg(int(v))))
                << item(special) << v << page << QVariantMap{{"aid", "1024"}, {"type", "special"}}
                << QColor();
        // An integer aid is bound as text, 77 becoming "77"; fields the route does not pass on are
        // absent from the bound map.
        QTest::newRow("numeric aid is text")
            << QVariantMap{{"aid", 77}, {"type", "video"}} << Variant::NewsList << "VideoViewController"
            << QVariantMap{{"aid", "77"}, {"type", "video"}} << QColor();

        // Column items use id rather than aid; the route maps html5 to url and id to aid as text
        // ("9"), keeps title and binds the whole source map as newsData.
        const QVariantMap column{{"id", 9}, {"html5", "http://127.0.0.1/c/9.html"}, {"title", "专栏文章"}};
        QVariantMap columnPic = column;
        columnPic.insert("type", "pic");
        QVariantMap columnArticle = column;
        columnArticle.insert("type", "article");
        QTest::newRow("column: pic") << columnPic << Variant::ColumnArticle << pager
                                     << QVariantMap{{"url", "http://127.0.0.1/c/9.html"},
                                                    {"aid", "9"},
                                                    {"title", "专栏文章"},
                                                    {"newsData", columnPic}}
                                     << QColor();
        // Only the article variant adds type to the bound map; the pic row leaves it out.
        QTest::newRow("column: article") << columnArticle << Variant::ColumnArticle << page
                                         << QVariantMap{{"url", "http://127.0.0.1/c/9.html"},
                                                        {"aid", "9"},
                                                        {"title", "专栏文章"},
                                                        {"newsData", columnArticle},
                                                        {"type", "article"}}
                                         << QColor();

        // Related items carry aid, html5 and title; a pic opens the pager with url, aid and title,
        // while any other non-video type (158 replaces type with special) opens the detail page
        // with only aid and type.
        QVariantMap related{{"aid", "5"}, {"html5", "http://127.0.0.1/a/5.html"}, {"title", "相关"}};
        related.insert("type", "pic");
        QTest::newRow("related: pic")
            << related << Variant::VideoRelated << pager
            << QVariantMap{{"url", "http://127.0.0.1/a/5.html"}, {"aid", "5"}, {"title", "相关"}} << QColor();
        related.insert("type", "special");
        QTest::newRow("related: other") << related << Variant::VideoRelated << page
                                        << QVariantMap{{"aid", "5"}, {"type", "special"}} << QColor();

        // A push payload is bound unchanged, including keys the other variants drop such as extra
        // and litpic.
        const QVariantMap payload = item({{"type", "video"}, {"extra", "x"}});
        QTest::newRow("push: whole payload")
            << payload << Variant::PushPayload << "VideoViewController" << payload << QColor();
    }

    // Every row must be Kind::Screen; a row's storyboard is "cos" only for the album, and a route
    // carries a background exactly when the row's colour is valid.
    void table()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(Variant, variant);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, bound);
        QFETCH(QColor, background);

        const NewsRouter::Route route = NewsRouter::route(fields, variant);
        QCOMPARE(route.kind, NewsRouter::Kind::Screen);
        QCOMPARE(route.identifier, screen);
        QCOMPARE(route.storyboard, screen == "CosDetailViewController" ? "cos" : "Main");
        QCOMPARE(route.data, bound);
        QCOMPARE(route.background.has_value(), background.isValid());
        if (background.isValid())
            QCOMPARE(*route.background, background);
    }

    // A related item that is itself a video yields ReloadInPlace rather than a screen, carrying
    // the item map as it is.
    void relatedVideoReloadsInPlace()
    {
        const QVariantMap related{{"aid", "6"}, {"type", "video"}};
        const NewsRouter::Route route = NewsRouter::route(related, Variant::VideoRelated);
        QCOMPARE(route.kind, NewsRouter::Kind::ReloadInPlace);
        QCOMPARE(route.data, related);
    }

    // On a real stack a news-list pic without typechild is pushed as the pager, bound once with
    // just aid, hides the tab bar, and paints the navigation view's window colour black.
    void tapPushesTheScreenWithTheTabBarHidden()
    {
        auto *list = new ViewController;
        auto *navigation = new NavigationController(list);
        window->setRootViewController(navigation);
        QVERIFY(NewsRouter::openNewsWithData(list, navigation, item({{"type", "pic"}}), Variant::NewsList));
        auto *top = qobject_cast<NamedScreen *>(navigation->topViewController());
        QVERIFY(top);
        QCOMPARE(top->name, "PicturePageViewController");
        // A size of 1 shows the data was bound exactly once during the push.
        QCOMPARE(top->bound.size(), 1);
        QCOMPARE(top->bound.first(), QVariantMap({{"aid", "1024"}}));
        QVERIFY(top->hidesBottomBarWhenPushed());
        QCOMPARE(navigation->view()->palette().color(QPalette::Window), kBlack);
    }

    // Four ways the aid is unusable: absent, a null QVariant, only spaces, or a list.
    void itemWithoutIdOpensNothing_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::newRow("missing") << QVariantMap{{"type", "video"}};
        QTest::newRow("null") << QVariantMap{{"aid", QVariant()}, {"type", "video"}};
        QTest::newRow("blank") << QVariantMap{{"aid", "  "}, {"type", "pic"}};
        QTest::newRow("wrong type") << QVariantMap{{"aid", QVariantList{1}}};
    }

    // Such an item routes to Kind::None, openNewsWithData returns false, nothing is pushed, and a
    // single HUD with the error text appears on the list's view.
    void itemWithoutIdOpensNothing()
    {
        QFETCH(QVariantMap, fields);
        auto *list = new ViewController;
        auto *navigation = new NavigationController(list);
        window->setRootViewController(navigation);
        QCOMPARE(NewsRouter::route(fields, Variant::NewsList).kind, NewsRouter::Kind::None);
        QVERIFY(!NewsRouter::openNewsWithData(list, navigation, fields, Variant::NewsList));
        QCOMPARE(navigation->topViewController(), list);
        QCOMPARE(ScreenTestHelpers::hudTexts(list->view()), QStringList{"数据错误"});
    }

    // The route itself is valid (item({}) goes to the detail page on "Main"); only the identifier
    // is swapped for one with no factory, so instantiate fails and logs one line naming storyboard
    // and identifier.
    void unregisteredScreenIsLoggedAndOpensNothing()
    {
        auto *list = new ViewController;
        auto *navigation = new NavigationController(list);
        window->setRootViewController(navigation);
        NewsRouter::Route route = NewsRouter::route(item({}), Variant::NewsList);
        route.identifier = "NotYetBuiltViewController";
        QVERIFY(!NewsRouter::instantiate(route));
        QCOMPARE(log, QStringList{"NewsRouter: no screen Main/NotYetBuiltViewController to open"});
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestNewsRouter)
#include "tst_news_router.moc"
