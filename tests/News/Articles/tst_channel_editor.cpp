// The channel editor and the news index's editor path: slots and group heights, clean entries, the
// version dot, subscribing up to the limit of 20, removing, reordering by dragging, closing with and
// without changes, and the index rebuilding its pages from the editor.
#include "Articles/NewsIndexViewController.h"
#include "Articles/TagsEditView.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/PageViewController.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

QVariantMap entry(const QString &key, const QVariant &extra = {})
{
    QVariantMap map{{"key", key}, {"value", "http://127.0.0.1:1/app/?class=list&typeid=" + key}};
    if (extra.isValid())
        map.insert("typename", extra);
    return map;
}

QVariantList entries(const QString &prefix, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << entry(prefix + QString::number(i));
    return list;
}

QStringList titles(const QList<Button *> &buttons)
{
    QStringList list;
    for (const Button *button : buttons)
        list << button->title();
    return list;
}

class RecordingDelegate : public TagsEditViewDelegate
{
public:
    void onSelectedIndex(int index, TagsEditView *) override { chosen << index; }
    QList<int> chosen;
};

} // namespace

class TestChannelEditor : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<Window> window;
    QPointer<TagsEditView> editor;
    RecordingDelegate delegate;
    int hides = 0;

    void makeEditor(const QVariantList &fixed, const QVariantList &subscribed, const QVariantList &others,
                    int version = 0)
    {
        editor = new TagsEditView(window->rootViewController()->view());
        editor->setDelegate(&delegate);
        editor->bindData({{"tagsVersion", version},
                          {"uneditTags", fixed},
                          {"collectedTags", subscribed},
                          {"otherTags", others},
                          {"hideTapHandler", QVariant::fromValue(TagsEditView::HideHandler(
                                                 [this](TagsEditView *) { ++hides; }))}});
        editor->show();
    }
    void toggle()
    {
        editor->arrowsButtonAction();
        clock->advance(TagsEditView::kOpenMs + 20);
    }
    void settle() { clock->advance(TagsEditView::kMoveMs + 20); }

private slots:
    void init()
    {
        clock.emplace();
        folder.emplace();
        window.emplace();
        window->setRootViewController(new ViewController);
        window->show();
        hides = 0;
        delegate.chosen.clear();
    }

    void cleanup()
    {
        delete editor;
        window.reset();
        clock->advance(3000);
        ScreenTestHelpers::flushDeletes();
        folder.reset();
        clock.reset();
    }

    void slotsAndGroupHeights_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("320 first") << 320 << 0 << QPoint(8, 17);
        QTest::newRow("320 second") << 320 << 1 << QPoint(86, 17);
        QTest::newRow("320 third") << 320 << 2 << QPoint(164, 17);
        QTest::newRow("320 fourth") << 320 << 3 << QPoint(242, 17);
        QTest::newRow("320 next row") << 320 << 4 << QPoint(8, 66);
        QTest::newRow("375 first") << 375 << 0 << QPoint(19, 17);
        QTest::newRow("375 second") << 375 << 1 << QPoint(108, 17);
    }
    void slotsAndGroupHeights()
    {
        QFETCH(int, width);
        QFETCH(int, index);
        QFETCH(QPoint, origin);
        QCOMPARE(TagsEditView::slotFrame(index, width), QRect(origin, QSize(70, 30)));
        QCOMPARE(TagsEditView::groupHeight(9), 164);
        QCOMPARE(TagsEditView::groupHeight(8), 115);
        QCOMPARE(TagsEditView::groupHeight(0), 17);
    }

    void bindingCleansEntriesAndDropsSubscribedOthers()
    {
        const QVariantMap withNull{{"key", "电竞"}, {"typename", QVariant::fromValue(nullptr)}, {"state", 1}};
        makeEditor({entry("头条")}, {withNull, QVariant("not an entry"), QVariantMap{{"value", "no key"}}},
                   {entry("电竞"), entry("视频", "新"), entry("图片")});
        QCOMPARE(TagsEditView::keysOf(editor->collectedTags()), QStringList({"电竞"}));
        QVERIFY(!editor->collectedTags().first().toMap().contains("typename"));
        QCOMPARE(TagsEditView::keysOf(editor->otherTags()), QStringList({"视频", "图片"}));
        QCOMPARE(editor->segmentedItems(), QStringList({"头条", "电竞"}));
        QCOMPARE(titles(editor->otherButtons()), QStringList({"视频", "图片"}));
        QVERIFY(editor->otherButtons().first()->findChild<QWidget *>("typenameLabel"));
        QCOMPARE(editor->height(), TagsEditView::kBarHeight); // closed: the strip only
    }

    void versionDot_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("dot");
        QTest::newRow("nothing stored") << QVariant() << 0 << true;
        QTest::newRow("older stored") << QVariant(5) << 6 << true;
        QTest::newRow("same stored") << QVariant(6) << 6 << false;
        QTest::newRow("newer stored") << QVariant(7) << 6 << false;
    }
    void versionDot()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, version);
        QFETCH(bool, dot);
        if (stored.isValid())
            UserDefaults::standard().setValue("tagsVersion", stored);
        makeEditor({entry("头条")}, {}, {}, version);
        QCOMPARE(bool(editor->redPoint()), dot);
        toggle();
        QVERIFY(!editor->redPoint());
        QCOMPARE(UserDefaults::standard().integerForKey("tagsVersion"), dot ? version : stored.toLongLong());
    }

    void subscribeRemoveAndReorder()
    {
        makeEditor({entry("头条")}, entries("订", 3), entries("他", 2));
        toggle();
        QVERIFY(editor->isOpen());
        QCOMPARE(editor->collectedView()->height(), TagsEditView::groupHeight(4));

        editor->buttonAction(editor->otherButtons().first()); // subscribes, stays open
        settle();
        QVERIFY(editor->isOpen());
        QCOMPARE(TagsEditView::keysOf(editor->collectedTags()), QStringList({"订0", "订1", "订2", "他0"}));
        QCOMPARE(titles(editor->otherButtons()), QStringList({"他1"}));
        QCOMPARE(editor->collectedButtons().last()->geometry(), TagsEditView::slotFrame(4, 375));
        QCOMPARE(editor->otherButtons().first()->geometry(), TagsEditView::slotFrame(0, 375));
        QCOMPARE(editor->collectedView()->height(), TagsEditView::groupHeight(5));

        // A long press turns editing on; then "订0" is dragged onto "订2".
        Button *dragged = editor->collectedButtons().first();
        editor->buttonLongPressed(dragged, TagsEditView::PressState::Began, QPointF());
        QVERIFY(editor->isEditing());
        const QPointF start = editor->collectedView()->mapTo(editor, dragged->geometry().center());
        editor->buttonLongPressed(dragged, TagsEditView::PressState::Began, start);
        settle();
        const QPointF target =
            editor->collectedView()->mapTo(editor, editor->collectedButtons().at(2)->geometry().center());
        editor->buttonLongPressed(dragged, TagsEditView::PressState::Changed, target);
        editor->buttonLongPressed(dragged, TagsEditView::PressState::Ended, target);
        settle();
        QCOMPARE(TagsEditView::keysOf(editor->collectedTags()), QStringList({"订1", "订2", "订0", "他0"}));
        QCOMPARE(titles(editor->collectedButtons()), QStringList({"订1", "订2", "订0", "他0"}));
        QCOMPARE(dragged->geometry(), TagsEditView::slotFrame(3, 375));

        // Removing through the close badge.
        auto *badge = editor->collectedButtons().at(1)->findChild<Button *>("closeBadge");
        QVERIFY(badge && badge->isVisible());
        editor->removeTag(badge);
        settle();
        QCOMPARE(TagsEditView::keysOf(editor->collectedTags()), QStringList({"订1", "订0", "他0"}));
        QCOMPARE(TagsEditView::keysOf(editor->otherTags()), QStringList({"他1", "订2"}));

        // Closing ends editing and stores the changed list.
        toggle();
        QVERIFY(!editor->isOpen());
        QVERIFY(!editor->isEditing());
        QCOMPARE(hides, 1);
        QCOMPARE(TagsEditView::keysOf(UserDefaults::standard().arrayForKey("collectedTags")),
                 QStringList({"订1", "订0", "他0"}));
        QCOMPARE(editor->segmentedItems(), QStringList({"头条", "订1", "订0", "他0"}));
        QCOMPARE(editor->height(), TagsEditView::kBarHeight);
    }

    void removingTheCurrentChannelMakesTheFirstCurrent()
    {
        makeEditor({entry("头条")}, entries("订", 3), {});
        editor->setSelectedIndex(2); // "订1"
        toggle();
        editor->setEditState(true);
        editor->removeTag(editor->collectedButtons().at(0)->findChild<Button *>("closeBadge"));
        QCOMPARE(editor->currentSelectedIndex(), 1); // "订1" moved up
        editor->removeTag(editor->collectedButtons().at(0)->findChild<Button *>("closeBadge"));
        QCOMPARE(editor->currentSelectedIndex(), 0);
        // Without editing, a badge does nothing.
        editor->setEditState(false);
        editor->removeTag(editor->collectedButtons().at(0)->findChild<Button *>("closeBadge"));
        QCOMPARE(editor->collectedTags().size(), 1);
    }

    void limitOfTwenty()
    {
        makeEditor(entries("固", 4), entries("订", 15), entries("他", 3));
        toggle();
        editor->buttonAction(editor->otherButtons().first());
        settle();
        QCOMPARE(editor->uneditTags().size() + editor->collectedTags().size(), 20);
        editor->buttonAction(editor->otherButtons().first());
        QCOMPARE(editor->collectedTags().size(), 16);
        QCOMPARE(editor->otherTags().size(), 2);
        QCOMPARE(ScreenTestHelpers::hudTexts(window.operator->()), QStringList({"已经添加满了"}));
        clock->advance(1000 + 400);
        ScreenTestHelpers::flushDeletes();
        QVERIFY(ScreenTestHelpers::hudTexts(window.operator->()).isEmpty());
    }

    void tapsSelectAndClose()
    {
        makeEditor(entries("固", 2), entries("订", 2), {});
        toggle();
        editor->buttonAction(editor->collectedButtons().at(0));
        QCOMPARE(editor->currentSelectedIndex(), 2);
        QVERIFY(editor->collectedButtons().at(0)->isSelected());
        clock->advance(TagsEditView::kOpenMs + 20);
        QVERIFY(!editor->isOpen());
        toggle();
        editor->buttonAction(editor->uneditButtons().at(1));
        clock->advance(TagsEditView::kOpenMs + 20);
        QCOMPARE(editor->currentSelectedIndex(), 1);
        QVERIFY(!editor->collectedButtons().at(0)->isSelected()); // no subscribed channel highlighted
        QVERIFY(!editor->isOpen());
        QCOMPARE(hides, 2);
        // A strip tab tells the delegate.
        editor->onSelectedIndex(3, editor->segmentedControl());
        QCOMPARE(delegate.chosen, QList<int>({3}));
        QVERIFY(editor->collectedButtons().at(1)->isSelected());
    }

    void closingWithoutChangesWritesNothing()
    {
        const QVariantList subscribed = entries("订", 3);
        UserDefaults::standard().setValue("collectedTags", subscribed);
        UserDefaults::standard().setValue("tagsVersion", 6);
        QVERIFY(UserDefaults::standard().synchronize());
        makeEditor({entry("头条")}, subscribed, entries("他", 2), 6);
        QPointer<JVSegmentedControl> strip = editor->segmentedControl();
        QSignalSpy writes(&UserDefaults::standard(), &UserDefaults::changed);
        toggle();
        editor->setEditState(true);
        toggle();
        QCOMPARE(writes.size(), 0);
        QCOMPARE(editor->segmentedControl(), strip.data()); // the strip is kept
        QCOMPARE(hides, 1);
    }

    void newsIndexRebuildsFromTheEditor()
    {
        auto *index = qobject_cast<NewsIndexViewController *>(
            Storyboard::instantiate("Main", "NewsIndexViewController"));
        QVERIFY(index);
        index->setNeedFetchData(false);
        window->setRootViewController(new NavigationController(index));
        const auto channel = [](const QString &key, int state) {
            return QJsonObject{{"key", key},
                               {"value", "http://127.0.0.1:1/app/?class=list&typeid=" + key},
                               {"state", state}};
        };
        const QJsonObject answer{
            {"data",
             QJsonObject{{"new", "6"},
                         {"list", QJsonArray{channel("头条", 2), channel("英雄联盟", 1), channel("电竞", 1),
                                             channel("图片", 0), QJsonValue::Null, channel("视频", 0)}}}}};
        index->setTagsResponseObject(answer);
        index->makeNewsListDataArrayWithResponseObject(answer);
        QCOMPARE(TagsEditView::keysOf(index->uneditTags()), QStringList({"头条"}));
        QCOMPARE(TagsEditView::keysOf(index->collectedTags()), QStringList({"英雄联盟", "电竞"}));
        QCOMPARE(TagsEditView::keysOf(index->otherTags()), QStringList({"英雄联盟", "电竞", "图片", "视频"}));
        QCOMPARE(TagsEditView::keysOf(UserDefaults::standard().arrayForKey("collectedTags")),
                 QStringList({"英雄联盟", "电竞"}));
        index->makePageV();
        index->makeTagsEditView();
        TagsEditView *tags = index->tagsEditView();
        QVERIFY(tags);
        QCOMPARE(tags->tagsVersion(), 6);
        QVERIFY(tags->redPoint());
        QCOMPARE(TagsEditView::keysOf(tags->otherTags()), QStringList({"图片", "视频"}));
        QCOMPARE(index->newsListViewControllerArray().size(), 3);

        // Closing without a change keeps the pages.
        const QList<ViewController *> pages = index->newsListViewControllerArray();
        tags->arrowsButtonAction();
        clock->advance(TagsEditView::kOpenMs + 20);
        tags->arrowsButtonAction();
        clock->advance(TagsEditView::kOpenMs + 20);
        QCOMPARE(index->newsListViewControllerArray(), pages);

        // Subscribing "视频" and choosing it rebuilds the pages and shows it.
        tags->arrowsButtonAction();
        clock->advance(TagsEditView::kOpenMs + 20);
        tags->buttonAction(tags->otherButtons().at(1));
        settle();
        tags->buttonAction(tags->collectedButtons().last());
        clock->advance(TagsEditView::kOpenMs + 20);
        QCOMPARE(index->newsListViewControllerArray().size(), 4);
        QCOMPARE(index->currentIndex(), 3);
        QCOMPARE(index->newsPageViewController()->viewControllers().first(),
                 index->newsListViewControllerArray().at(3));
        QCOMPARE(TagsEditView::keysOf(index->collectedTags()), QStringList({"英雄联盟", "电竞", "视频"}));

        // Next time the stored subscriptions are used.
        index->makeNewsListDataArrayWithResponseObject(answer);
        QCOMPARE(TagsEditView::keysOf(index->collectedTags()), QStringList({"英雄联盟", "电竞", "视频"}));
    }
};

QTEST_MAIN(TestChannelEditor)
#include "tst_channel_editor.moc"
