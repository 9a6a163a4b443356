/*
 * Tests the static Storyboard registry, which builds screens and runs segues. registerScreen maps
 * a storyboard name and identifier to a factory, and instantiate calls that factory. registerSegue
 * attaches a factory to a source class name or a storyboard identifier. performSegueWithIdentifier
 * builds the destination, calls prepareForSegue on the source with the sender, then pushes the
 * destination or, for StoryboardSegue::present(), presents it. Registrations are static, so they
 * stay in place across the test functions in one run.
 */
#include "Foundation/Scheduler.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QTest>

namespace {
// Logs every prepareForSegue call and hands each destination the map {"aid": "42"} through
// bindData, so the test can see that prepare ran and reached the new screen.
class ListScreen : public ViewController
{
    Q_OBJECT
public:
    // Points at a list owned by the test, and is not owned by the screen; it must be set before
    // any segue runs, because prepareForSegue dereferences it.
    QStringList *log = nullptr;
    void prepareForSegue(StoryboardSegue *segue, QObject *sender) override
    {
        *log << "prepare " + segue->identifier() + " " + (sender ? sender->objectName() : QString());
        segue->destinationViewController()->bindData({{"aid", "42"}});
    }
};

// Keeps whatever bindData gives it, so the test can check what prepareForSegue passed on.
class DetailScreen : public ViewController
{
    Q_OBJECT
public:
    QVariantMap bound;
    void bindData(const QVariantMap &data) override { bound = data; }
};
} // namespace

class TestStoryboard : public QObject
{
    Q_OBJECT
private slots:
    void instantiatesKnownScreens()
    {
        int made = 0;
        // The factory counts its calls through the captured reference, which shows whether
        // instantiate reuses a screen.
        Storyboard::registerScreen("Main", "loginNav", [&] {
            ++made;
            return new NavigationController(new DetailScreen);
        });
        ViewController *first = Storyboard::instantiate("Main", "loginNav");
        ViewController *second = Storyboard::instantiate("Main", "loginNav");
        QVERIFY(qobject_cast<NavigationController *>(first));
        QVERIFY(first != second); // a new screen each time
        // Two calls to instantiate ran the factory twice, so nothing is cached between calls.
        QCOMPARE(made, 2);
        // instantiate stamps the new screen with the storyboard name and identifier it was built
        // from.
        QCOMPARE(first->storyboardName(), QString("Main"));
        QCOMPARE(first->storyboardIdentifier(), QString("loginNav"));
        // The caller owns what instantiate returns.
        delete first;
        delete second;
    }

    // Covers three misses: a known storyboard with a wrong identifier, an unknown storyboard with
    // a known identifier, and both empty.
    void unknownScreenGivesNullAndWarning_data()
    {
        QTest::addColumn<QString>("storyboard");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("unknown identifier") << "Main"
                                            << "nope";
        QTest::newRow("unknown storyboard") << "cos"
                                            << "loginNav";
        QTest::newRow("empty") << ""
                               << "";
    }

    void unknownScreenGivesNullAndWarning()
    {
        QFETCH(QString, storyboard);
        QFETCH(QString, identifier);
        // Registers a real screen, so each row misses next to an entry that does exist.
        Storyboard::registerScreen("Main", "loginNav", [] { return new ViewController; });
        // ignoreMessage hides the warning, and it also fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Storyboard: no screen"));
        QCOMPARE(Storyboard::instantiate(storyboard, identifier), nullptr);
    }

    void segueMakesPreparesAndPushes()
    {
        VirtualClock clock;
        QStringList log;
        // Registered under the class name, so any ListScreen can perform "detail" without a
        // storyboard identifier.
        Storyboard::registerSegue("ListScreen", "detail", [&] {
            log << "make";
            return new DetailScreen;
        });
        Window window;
        auto *list = new ListScreen;
        list->log = &log;
        auto *navigation = new NavigationController(list);
        window.setRootViewController(navigation);
        window.show();
        QObject sender;
        sender.setObjectName("cell");
        QVERIFY(list->performSegueWithIdentifier("detail", &sender));
        // The log and the navigation stack are checked only after the virtual clock has moved on
        // by 1000.
        clock.advance(1000);
        // The factory runs before prepareForSegue, so the destination already exists when prepare
        // binds data to it.
        QCOMPARE(log, (QStringList{"make", "prepare detail cell"}));
        auto *detail = qobject_cast<DetailScreen *>(navigation->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->bound.value("aid").toString(), QString("42"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no segue \"feedback\""));
        // An unknown segue returns false and warns, and the stack keeps its two screens: the list
        // and the pushed detail.
        QVERIFY(!list->performSegueWithIdentifier("feedback"));
        QCOMPARE(navigation->viewControllers().size(), 2);
    }

    void segueByStoryboardIdentifierPresents()
    {
        VirtualClock clock;
        Storyboard::registerScreen("Main", "mine", [] { return new ViewController; });
        // present() is passed instead of the default, so the destination is presented and not
        // pushed; this root has no navigation controller to push onto.
        Storyboard::registerSegue(
            "mine", "us", [] { return new DetailScreen; }, StoryboardSegue::present());
        Window window;
        // The screen is built through the storyboard so it carries the identifier "mine", which is
        // the key the segue above was registered under.
        ViewController *mine = Storyboard::instantiate("Main", "mine");
        window.setRootViewController(mine);
        window.show();
        QVERIFY(mine->performSegueWithIdentifier("us"));
        clock.advance(1000);
        QVERIFY(qobject_cast<DetailScreen *>(mine->presentedViewController()));
    }
};

QTEST_MAIN(TestStoryboard)
#include "tst_ui_storyboard.moc"
