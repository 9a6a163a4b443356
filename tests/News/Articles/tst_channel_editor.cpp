// The channel editor and the news index's editor path: slots and group heights, clean entries, the
// version dot, subscribing up to the limit of 20, removing, reordering by a slow pointer drag, closing
// with and without changes, its looks, a channel list of many thousand entries, and the index
// rebuilding its pages from the editor.
#include "Articles/NewsIndexViewController.h"
#include "Articles/TagsEditView.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/PageViewController.h"
#include "UI/ScrollView.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QApplication>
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

// A left-button drag as the window system delivers it: pressed, moved and released on the widget that
// the pointer hits where the drag starts, at points of that widget where it is at each step (it may
// move under the pointer). The test moves the virtual clock between the steps.
class PointerDrag
{
public:
    PointerDrag(QWidget *window, const QPoint &start)
        : m_window(window), m_widget(window->childAt(start) ? window->childAt(start) : window)
    {
        QTest::mousePress(m_widget, Qt::LeftButton, {}, m_widget->mapFrom(m_window, start));
    }
    QWidget *widget() const { return m_widget; }
    void moveTo(const QPoint &pos) { QTest::mouseMove(m_widget, m_widget->mapFrom(m_window, pos)); }
    void releaseAt(const QPoint &pos)
    {
        QTest::mouseRelease(m_widget, Qt::LeftButton, {}, m_widget->mapFrom(m_window, pos));
    }

private:
    QWidget *m_window;
    QWidget *m_widget;
};

// Whether two points are the same within the rounding of whole pixels.
bool near(const QPointF &a, const QPointF &b)
{
    return (a - b).manhattanLength() <= 2.5;
}

// The centre of a widget's frame in its parent.
QPointF centreOf(const QWidget *widget)
{
    return QRectF(widget->geometry()).center();
}

// A click where the widget's centre is, on whatever the pointer hits there (which must be the widget).
void clickOn(QWidget *window, QWidget *widget)
{
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    QWidget *hit = window->childAt(centre);
    QCOMPARE(hit, widget);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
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
    // The centre of a slot of the fixed and subscribed group, in the window's coordinates.
    QPoint slotCentre(int slot) const
    {
        return editor->collectedView()->mapTo(window.operator->(),
                                              TagsEditView::slotFrame(slot, 375).center());
    }
    // Held still until the long press begins.
    void holdForLongPress() { clock->advance(600); }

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

        // Removing through the close badge, shown while editing.
        clickOn(window.operator->(), editor->editTagsButton());
        QVERIFY(editor->isEditing());
        auto *badge = editor->collectedButtons().at(1)->findChild<Button *>("closeBadge");
        QVERIFY(badge && badge->isVisible());
        editor->removeTag(badge);
        settle();
        QCOMPARE(TagsEditView::keysOf(editor->collectedTags()), QStringList({"订0", "订2", "他0"}));
        QCOMPARE(TagsEditView::keysOf(editor->otherTags()), QStringList({"他1", "订1"}));

        // Closing ends editing and stores the changed list.
        toggle();
        QVERIFY(!editor->isOpen());
        QVERIFY(!editor->isEditing());
        QCOMPARE(hides, 1);
        QCOMPARE(TagsEditView::keysOf(UserDefaults::standard().arrayForKey("collectedTags")),
                 QStringList({"订0", "订2", "他0"}));
        QCOMPARE(editor->segmentedItems(), QStringList({"头条", "订0", "订2", "他0"}));
        QCOMPARE(editor->height(), TagsEditView::kBarHeight);
    }

    // A slow drag with the pointer: held on "订0" until the long press turns editing on and lifts it,
    // then moved in small steps while the neighbours slide to their new slots, and let go on the slot
    // of "订2". The drop targets are the slots, so the sliding neighbours never draw it back.
    void reorderBySlowDrag()
    {
        makeEditor({entry("头条")}, entries("订", 4), {});
        toggle();
        Button *dragged = editor->collectedButtons().first();
        const QPoint start = slotCentre(1);
        const QPoint end = slotCentre(3);
        PointerDrag drag(window.operator->(), start);
        QCOMPARE(drag.widget(), dragged);
        holdForLongPress();
        QVERIFY(editor->isEditing());
        settle();
        QCOMPARE(dragged->size(), QSize(84, 36)); // lifted to 1.2 times its size, faded
        QCOMPARE(Animation::opacityOf(dragged), TagsEditView::kDragOpacity);
        qsizetype reached = 0;
        for (QPoint at = start; at.x() < end.x(); at.rx() += 3) {
            drag.moveTo(at);
            clock->advance(16);
            // Moving right, it only ever moves on: a neighbour sliding past never takes it back.
            const qsizetype now = editor->collectedButtons().indexOf(dragged);
            QVERIFY2(now >= reached, qPrintable(QStringLiteral("back to %1 at x %2").arg(now).arg(at.x())));
            reached = now;
            QVERIFY(near(centreOf(dragged),
                         QPointF(at - start) + QRectF(TagsEditView::slotFrame(1, 375)).center()));
        }
        drag.moveTo(end);
        drag.releaseAt(end);
        settle();
        QCOMPARE(TagsEditView::keysOf(editor->collectedTags()), QStringList({"订1", "订2", "订0", "订3"}));
        QCOMPARE(titles(editor->collectedButtons()), QStringList({"订1", "订2", "订0", "订3"}));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(editor->collectedButtons().at(i)->geometry(), TagsEditView::slotFrame(1 + i, 375));
        QCOMPARE(Animation::opacityOf(dragged), 1.0);
        // The held press was no tap: nothing was chosen and the editor stays open.
        QVERIFY(editor->isOpen());
        QCOMPARE(hides, 0);
        QCOMPARE(editor->currentSelectedIndex(), 0);
    }

    // After a drag, editing is ended; a long press on another channel turns it on again and lifts that
    // channel from its own press, so it follows the pointer from where it is.
    void longPressThatStartsEditingDragsFromItsOwnPress()
    {
        makeEditor({entry("头条")}, entries("订", 4), {});
        toggle();
        {
            PointerDrag first(window.operator->(), slotCentre(1));
            holdForLongPress();
            first.moveTo(slotCentre(1) + QPoint(30, 40));
            first.releaseAt(slotCentre(1) + QPoint(30, 40));
            settle();
        }
        clickOn(window.operator->(), editor->editTagsButton()); // done
        QVERIFY(!editor->isEditing());

        Button *pressed = editor->collectedButtons().at(3);
        const QPoint start = slotCentre(4) + QPoint(-20, 5); // off its centre
        PointerDrag drag(window.operator->(), start);
        QCOMPARE(drag.widget(), pressed);
        holdForLongPress();
        QVERIFY(editor->isEditing());
        drag.moveTo(start + QPoint(4, -3));
        QCOMPARE(pressed->size(), QSize(84, 36));
        QVERIFY(near(centreOf(pressed), QRectF(TagsEditView::slotFrame(4, 375)).center() + QPointF(4, -3)));
        QCOMPARE(Animation::opacityOf(pressed), TagsEditView::kDragOpacity);
        drag.releaseAt(start + QPoint(4, -3));
        settle();
        QCOMPARE(pressed->geometry(), TagsEditView::slotFrame(4, 375));
    }

    // The edit button's border, the arrow turning in 0.2 s both ways, titles shrunk to fit their
    // buttons and the rounded corner tag.
    void looks()
    {
        makeEditor({entry("头条")}, {entry("英雄联盟职业")}, {entry("视频", "独家")});
        QCOMPARE(editor->collectedButtons().first()->font().pixelSize() < 15, true);
        QVERIFY(QFontMetricsF(editor->collectedButtons().first()->font()).horizontalAdvance("英雄联盟职业") <=
                TagsEditView::kSlotWidth);
        QCOMPARE(editor->uneditButtons().first()->font().pixelSize(), 15);

        clickOn(window.operator->(), editor->arrowsButton());
        clock->advance(TagsEditView::kOpenMs / 2);
        QVERIFY(editor->arrowsRotation() < -20 && editor->arrowsRotation() > -160);
        clock->advance(TagsEditView::kOpenMs);
        QCOMPARE(editor->arrowsRotation(), -180.0);

        const QImage edit = editor->editTagsButton()->grab().toImage();
        for (const QPoint &edge : {QPoint(edit.width() / 2, 0), QPoint(0, edit.height() / 2)}) {
            const QColor border = edit.pixelColor(edge);
            QVERIFY2(border.red() < 120 && border.blue() > border.green(), qPrintable(border.name()));
        }
        const QColor inside = edit.pixelColor(4, edit.height() / 2);
        QVERIFY2(inside.alpha() == 0 || inside.lightness() > 200, qPrintable(inside.name())); // only the edge

        auto *tag = editor->otherButtons().first()->findChild<QWidget *>("typenameLabel");
        QVERIFY(tag && tag->isVisible());
        const QImage tagImage = tag->grab().toImage();
        QCOMPARE(tagImage.pixelColor(1, tagImage.height() / 2).red(), 223);
        QVERIFY(tagImage.pixelColor(0, 0) != QColor(223, 48, 49)); // the corner is cut round
        QCOMPARE(tag->geometry().right() + 1, TagsEditView::kSlotWidth);

        clickOn(window.operator->(), editor->arrowsButton());
        clock->advance(TagsEditView::kOpenMs / 2);
        QVERIFY(editor->arrowsRotation() < -20 && editor->arrowsRotation() > -160);
        clock->advance(TagsEditView::kOpenMs);
        QCOMPARE(editor->arrowsRotation(), 0.0);
    }

    // A channel list of twenty thousand others: the strip holds the fixed channels and 20 at most, and
    // the other channels have buttons for the rows on screen, the later ones made as they scroll in.
    void longChannelListMakesWhatIsOnScreen()
    {
        makeEditor(entries("固", 2), entries("订", 30), entries("他", 20000));
        QCOMPARE(editor->segmentedControl()->buttonArray().size(), TagsEditView::kMaximumTags);
        QCOMPARE(editor->collectedTags().size(), TagsEditView::kMaximumTags - 2);
        QCOMPARE(editor->otherTags().size(), 20000);
        const auto made = [this] {
            return editor->otherButtons().size() - editor->otherButtons().count(nullptr);
        };
        QVERIFY(made() > 0 && made() < 100);
        toggle();
        QVERIFY(editor->otherButtons().first()->isVisible());
        ScrollView *others = editor->otherScrollView();
        QCOMPARE(others->contentSize().height(), qreal(TagsEditView::groupHeight(20000)));
        others->setContentOffset(QPointF(0, others->contentSize().height() - others->height()), false);
        Button *last = editor->otherButtons().last();
        QVERIFY(last);
        QCOMPARE(last->title(), "他19999");
        QCOMPARE(last->geometry(), TagsEditView::slotFrame(19999, 375));
        QVERIFY(made() < 200);
        // At the limit, a tap there only says so.
        clickOn(window.operator->(), last);
        QCOMPARE(ScreenTestHelpers::hudTexts(window.operator->()), QStringList({"已经添加满了"}));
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

    // Esc closes the open editor as its arrow does (leaving the editing state); on the closed strip it
    // does nothing to the editor.
    void escapeCloses()
    {
        makeEditor(entries("固", 2), entries("订", 3), entries("他", 2));
        clickOn(window.operator->(), editor->findChild<QWidget *>("arrowsButton"));
        clock->advance(TagsEditView::kOpenMs + 20);
        QVERIFY(editor->isOpen());
        editor->setEditState(true);
        const auto escape = [this] {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window.operator->(),
                            Qt::Key_Escape);
            clock->advance(TagsEditView::kOpenMs + 20);
        };
        escape();
        QVERIFY(!editor->isOpen());
        QVERIFY(!editor->isEditing());
        QVERIFY(!editor->collectedView()->isVisible());
        QCOMPARE(hides, 1);
        escape();
        QVERIFY(!editor->isOpen());
        QCOMPARE(hides, 1);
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
        // Only the page chosen loads: the first channel's page is not shown on the way.
        QVERIFY(index->newsListViewControllerArray().at(3)->isViewLoaded());
        QVERIFY(!index->newsListViewControllerArray().at(0)->isViewLoaded());
        QCOMPARE(TagsEditView::keysOf(index->collectedTags()), QStringList({"英雄联盟", "电竞", "视频"}));

        // Next time the stored subscriptions are used.
        index->makeNewsListDataArrayWithResponseObject(answer);
        QCOMPARE(TagsEditView::keysOf(index->collectedTags()), QStringList({"英雄联盟", "电竞", "视频"}));
    }
};

QTEST_MAIN(TestChannelEditor)
#include "tst_channel_editor.moc"
