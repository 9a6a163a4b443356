// The comment screen against the stand-in portal over real HTTP, on the virtual clock: what a reader
// sees and what reaches the service.
#include "Articles/CommentCell.h"
#include "Articles/CommentClient.h"
#include "Articles/CommentReplyCell.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/PopInputView.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/QXUser.h"
#include "Common/UINavigationController+ZUBackGesture.h"
#include "Common/UIViewController+Additional.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Workers.h"
#include "Network/NetworkActivityIndicator.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "UI/ActionSheet.h"
#include "UI/Button.h"
#include "UI/InfiniteScrollingView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/ProgressHUD.h"
#include "UI/TableView.h"
#include "UI/ViewTag.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <cmath>

namespace {

using namespace ScreenTestHelpers;

QJsonObject answer(int items, const QJsonValue &count, int firstId = 1, const QString &body = "评论")
{
    QJsonArray comments;
    for (int i = 0; i < items; ++i)
        comments.append(QJsonObject{{"id", firstId + i},
                                    {"author", QString("读者%1").arg(firstId + i)},
                                    {"body", body},
                                    {"createtime", "0"},
                                    {"ext1", ""},
                                    {"ext2", "3"}});
    QJsonObject object{{"items", comments}};
    if (!count.isUndefined())
        object.insert("count", count);
    return object;
}

QString headerText(NewsCommentViewController &screen, int section)
{
    QWidget *header = screen.viewForHeaderInSection(screen.tableView(), section);
    const QString text = header->findChild<Label *>()->text();
    delete header;
    return text;
}

QStringList pages(Portal &portal, bool hot)
{
    QStringList values;
    for (const Portal::Request &request :
         portal.requests(Portal::Service::Comment, "/comment2/api/newdata.ashx"))
        if (request.hasQuery("sort") == hot)
            values << request.queryValue("page");
    return values;
}

// A comment screen pushed on a navigation controller in a window.
struct PushedScreen
{
    explicit PushedScreen(const QString &aid, std::function<void(NewsCommentViewController *)> prepare = {})
    {
        nav = new NavigationController(new ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        screen = new NewsCommentViewController;
        screen->bindData({{"aid", aid}, {"title", "季后赛第四局"}, {"domain", ""}});
        if (prepare)
            prepare(screen);
        nav->pushViewController(screen, false);
    }

    // Waits for the first answers: ten newest comments listed, nothing on its way.
    bool loaded() const
    {
        return QTest::qWaitFor([this] { return screen && screen->data().size() == 10 && inFlight() == 0; },
                               10000);
    }

    // The cell of the comment with that id in the newest (or the hot) section, scrolled into view.
    CommentCell *cellOf(qint64 id, bool newest = true) const
    {
        TableView *table = screen->tableView();
        const int section = newest && !screen->hotData().isEmpty() ? 1 : 0;
        const QVariantList list = newest ? screen->data() : screen->hotData();
        for (int row = 0; row < list.size(); ++row) {
            if (list.at(row).toMap().value("id").toLongLong() != id)
                continue;
            table->scrollToRowAtIndexPath({section, row}, TableView::ScrollPosition::Top, false);
            return qobject_cast<CommentCell *>(table->cellForRowAtIndexPath({section, row}));
        }
        return nullptr;
    }

    Window window;
    NavigationController *nav = nullptr;
    QPointer<NewsCommentViewController> screen;
};

PopInputView *shownPopup()
{
    for (PopInputView *popup : JVPopWindow::sharedWindow()->findChildren<PopInputView *>())
        if (popup->isShown())
            return popup;
    return nullptr;
}

// Types into the pop-up as a user does (an edit the text view reports).
void type(PopInputView *popup, const QString &text)
{
    popup->contentTextView()->insertPlainText(text);
}

} // namespace

class TestCommentScreen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        QXUser::sharedInstance()->setToken({});
        flushDeletes();
    }

    // Sections and their headers for the lists a thread has.
    void sectionHeaders_data()
    {
        QTest::addColumn<int>("hot");
        QTest::addColumn<int>("newest"); // -1: no newest answer yet
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<bool>("empty"); // "暂无评论"
        QTest::newRow("both") << 3 << 5 << QStringList{"热门评论", "最新评论"} << false;
        QTest::newRow("hot only") << 3 << -1 << QStringList{"热门评论"} << false;
        QTest::newRow("newest only") << 0 << 5 << QStringList{"最新评论"} << false;
        QTest::newRow("neither") << 0 << 0 << QStringList{} << true;
    }
    void sectionHeaders()
    {
        QFETCH(int, hot);
        QFETCH(int, newest);
        QFETCH(QStringList, headers);
        QFETCH(bool, empty);
        NewsCommentViewController screen;
        screen.bindData({{"aid", 1001}, {"title", "标题"}});
        screen.bindHotCommentResponseObject(answer(hot, 0, 100));
        if (newest >= 0)
            screen.bindCommentResponseObject(answer(newest, newest), true);
        QCOMPARE(screen.numberOfSections(screen.tableView()), int(headers.size()));
        for (int section = 0; section < headers.size(); ++section)
            QCOMPARE(headerText(screen, section), headers.at(section));
        QWidget *message = ViewTag::find(screen.view(), ScreenCover::kEmptyViewTag);
        QCOMPARE(message != nullptr, empty);
        if (empty)
            QCOMPARE(qobject_cast<QLabel *>(message)->text(), QStringLiteral("暂无评论"));
        // The input bar stays reachable above the message.
        if (empty)
            QVERIFY(screen.view()->childAt(screen.inputView()->geometry().center()) != message);
    }

    // Long comments are shown once a worker has laid them out, each row as tall as its whole text; a
    // list answer bound meanwhile is not replaced by them.
    void longCommentsAreShownOnceLaidOut()
    {
        NewsCommentViewController screen;
        screen.bindData({{"aid", 1001}, {"title", "标题"}});
        const QString body =
            QString("很长的评论内容，").repeated(CommentCell::kLayOutAheadCharacters / 8 / 5);
        const QJsonObject longAnswer = answer(10, 10, 1, body);
        screen.bindCommentResponseObject(longAnswer, true);
        WAIT_COMPARE(screen.data().size(), 10);
        auto *cell = qobject_cast<CommentCell *>(screen.tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->contentLabel()->text(), body);
        QCOMPARE(cell->contentLabel()->height(),
                 int(std::ceil(CommentReplyCell::textHeight(body, cell->contentLabel()->width()))));

        screen.bindCommentResponseObject(longAnswer, true);
        screen.bindCommentResponseObject(answer(3, 3, 50), true);
        Workers::pool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(screen.data().size(), 3);
        QCOMPARE(screen.data().first().toMap().value("id").toInt(), 50);
    }

    // Answers of the wrong shape show the load message and keep the rows.
    void badAnswersKeepTheRows_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("message"); // else the offline copy answers
        QTest::newRow("array") << QByteArray("[1, 2]") << true;
        QTest::newRow("items a string") << QByteArray(R"({"items": "x", "count": 3})") << true;
        QTest::newRow("truncated: the stored answer") << QByteArray(R"({"items": [)") << false;
    }
    void badAnswersKeepTheRows()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, message);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedScreen pushed("1001");
        QVERIFY(pushed.loaded());
        portal->setFailure("/comment2/api/newdata.ashx", Portal::Failure::custom(body));
        pushed.screen->pullToRefresh();
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(pushed.screen->data().size(), 10);
        QCOMPARE(hudTexts(pushed.screen->view()).contains("亲, 出错了, 重新加载"), message);
    }

    // The thread lists newest and hot comments, pages by 10, and a short page ends paging.
    void listsAndPages()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedScreen pushed("1001");
        NewsCommentViewController *screen = pushed.screen;
        QVERIFY(pushed.loaded());
        QCOMPARE(screen->hotData().size(), 10);
        QCOMPARE(screen->commentNumber().toInt(), 14);
        QVERIFY(screen->tableView()->showsInfiniteScrolling());
        QCOMPARE(screen->numberOfSections(screen->tableView()), 2);
        QCOMPARE(screen->hotData().first().toMap().value("id").toLongLong(), 10101); // the most liked
        QCOMPARE(screen->data().first().toMap().value("id").toLongLong(), 10114);    // the newest

        screen->tableView()->infiniteScrollingView()->startAnimating();
        screen->loadMore();
        WAIT_COMPARE(screen->data().size(), 14);
        QVERIFY(!screen->tableView()->showsInfiniteScrolling());
        QCOMPARE(pages(portal.portal(), false), (QStringList{"1", "2"}));
        QCOMPARE(pages(portal.portal(), true), QStringList{"1"});
        for (const Portal::Request &request : portal->requests(Portal::Service::Comment))
            QCOMPARE(request.queryValue("param1"), QStringLiteral("news"));

        // A row shows its comment as plain text, with its floor under it.
        CommentCell *cell = pushed.cellOf(10103);
        QVERIFY(cell);
        QCOMPARE(cell->nickLabel()->text(), QStringLiteral("峡谷萌新"));
        QCOMPARE(cell->timeLabel()->text().left(7), QStringLiteral("北京网友   "));
        QVERIFY(cell->tableView());
        QCOMPARE(cell->tableView()->numberOfRowsInSection(0), 1);
    }

    // A screen pre-filled with another's answers shows them without a request; a pull refreshes.
    void preFilledScreenFetchesNothing()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedScreen pushed("1001", [](NewsCommentViewController *screen) {
            screen->setResponseObject(answer(4, 4));
            screen->setHotCommentResponseObject(answer(2, 0, 50));
        });
        clock.flush();
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(pushed.screen->data().size(), 4);
        QCOMPARE(pushed.screen->hotData().size(), 2);
        QVERIFY(portal->requests(Portal::Service::Comment).isEmpty());
        pushed.screen->pullToRefresh();
        WAIT_COMPARE(pushed.screen->data().size(), 10);
        QCOMPARE(portal->requests(Portal::Service::Comment).size(), 2);
    }

    // A new comment: accepted, it is announced, the list refreshes from the top and the pop-up goes
    // 1.5 s later; refused, the pop-up stays with its text and send enabled again.
    void postAcceptedOrRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << "第四局太精彩了" << true;
        QTest::newRow("refused") << "这里有违禁词" << false;
    }
    void postAcceptedOrRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedScreen pushed("1001");
        NewsCommentViewController *screen = pushed.screen;
        QVERIFY(pushed.loaded());
        portal->clearRequests();

        screen->commentButton()->click();
        QPointer<PopInputView> popup = shownPopup();
        QVERIFY(popup);
        QCOMPARE(popup->titleLabel()->text(), QStringLiteral("写跟帖"));
        type(popup, text);
        QVERIFY(popup->sendButton()->isEnabled());
        popup->sendButton()->click();
        QVERIFY(!popup->sendButton()->isEnabled());
        WAIT_COMPARE(inFlight(), 0);

        const Portal::Request sent =
            portal->requests(Portal::Service::Comment, "/comment2/api/commentadd.ashx").at(0);
        QCOMPARE(sent.formValue("content"), text);
        QCOMPARE(sent.formValue("rid"), QStringLiteral("0"));
        QCOMPARE(sent.formValue("user"), CommentClient::kAnonymousName);
        QCOMPARE(sent.formValue("userid"), QStringLiteral("0"));
        QCOMPARE(sent.formValue("title"), QStringLiteral("季后赛第四局"));
        QCOMPARE(hudTexts(&pushed.window), QStringList{accepted ? "发表成功" : "发表失败, 请重试"});
        QVERIFY(popup->sendButton()->isEnabled());
        if (accepted) {
            QCOMPARE(screen->data().first().toMap().value("body").toString(), text);
            clock.advance(NewsCommentViewController::kHidePopupMs - 100);
            QVERIFY(popup && popup->isShown());
            clock.advance(100);
            flushDeletes();
            QVERIFY(!popup);
        } else {
            QCOMPARE(pages(portal.portal(), false), QStringList{}); // no refresh
            clock.advance(NewsCommentViewController::kHidePopupMs);
            flushDeletes();
            QVERIFY(popup && popup->isShown());
            QCOMPARE(popup->contentTextView()->text(), text);
            popup->hide();
        }
    }

    // A reply to a floor: the sheet names the comment tapped, the post carries the floor's id and
    // number, and the list refreshes where it stands.
    void replyToAFloor()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        QXUser::sharedInstance()->setToken("t");
        QXUser::sharedInstance()->setUid("345");
        QXUser::sharedInstance()->setName("峡谷之巅");
        PushedScreen pushed("1001");
        NewsCommentViewController *screen = pushed.screen;
        QVERIFY(pushed.loaded());
        CommentCell *cell = pushed.cellOf(10113);
        QVERIFY(cell && cell->tableView());
        const qreal offset = screen->tableView()->contentOffset().y();
        QVERIFY(offset > 0);
        auto *floor = qobject_cast<CommentReplyCell *>(cell->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(floor);
        QCOMPARE(floor->storeyLabel()->text(), QStringLiteral("1"));
        QTest::mouseClick(floor, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(screen->storeyNumber(), 1);
        QCOMPARE(screen->replyId().toLongLong(), 10111);
        QCOMPARE(ActionSheet::visibleSheets().size(), 1);
        ActionSheet *sheet = ActionSheet::visibleSheets().first();
        QCOMPARE(sheet->title(), QStringLiteral("回复苍穹老粉"));
        sheet->tapButton(2); // 回复
        QPointer<PopInputView> popup = shownPopup();
        QVERIFY(popup);
        type(popup, "同意");
        popup->sendButton()->click();
        WAIT_COMPARE(inFlight(), 0);
        const Portal::Request sent =
            portal->requests(Portal::Service::Comment, "/comment2/api/commentadd.ashx").at(0);
        QCOMPARE(sent.formValue("rid"), QStringLiteral("10111"));
        QCOMPARE(sent.formValue("content"), QStringLiteral("回复1楼:同意"));
        QCOMPARE(sent.formValue("source"), QStringLiteral("mobile"));
        QCOMPARE(sent.formValue("userid"), QStringLiteral("345"));
        clock.advance(1000);
        QCOMPARE(screen->tableView()->contentOffset().y(), offset);
        clock.advance(1000);
        flushDeletes();
        QVERIFY(!popup);
    }

    // Liking: the first like is voted and counted; a later like of the same comment only animates,
    // until the list is bound again: after a refresh, and after a further page, it is voted again (a
    // second vote is the service's to judge).
    void secondLikeOnlyAnimatesUntilTheListIsBound()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedScreen pushed("1001");
        NewsCommentViewController *screen = pushed.screen;
        QVERIFY(pushed.loaded());
        auto votes = [&] {
            return portal->requests(Portal::Service::Comment, "/comment2/api/vote.ashx").size();
        };
        auto likeOnce = [&] {
            CommentCell *cell = pushed.cellOf(10114);
            QVERIFY(cell);
            QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 30));
            QCOMPARE(ActionSheet::visibleSheets().size(), 1);
            QCOMPARE(ActionSheet::visibleSheets().first()->title(), QStringLiteral("回复枫果手机网友"));
            ActionSheet::visibleSheets().first()->tapButton(1); // 点赞
            clock.advance(ActionSheet::kSlideMs);
            flushDeletes();
            WAIT_COMPARE(inFlight(), 0);
            clock.advance(CommentCell::kLikeAnimationMs);
        };
        likeOnce();
        QCOMPARE(votes(), 1);
        QVERIFY(screen->isliked());
        QCOMPARE(pushed.cellOf(10114)->likeNumberLabel()->text(), QStringLiteral("2"));

        likeOnce();
        QCOMPARE(votes(), 1);
        QCOMPARE(pushed.cellOf(10114)->likeNumberLabel()->text(), QStringLiteral("2"));

        // Wheeled off screen and brought back, the row is made anew from the list and keeps the counted
        // like.
        QPointer<CommentCell> liked = pushed.cellOf(10114);
        PointerDrag pointer(&pushed.window);
        const QPoint middle =
            screen->tableView()->mapTo(&pushed.window, screen->tableView()->rect().center());
        for (int notch = 0; notch < 40 && liked && liked->isVisible(); ++notch) {
            pointer.wheel(middle, QPoint(0, -120));
            clock.advance(50);
        }
        flushDeletes();
        QVERIFY(!liked);
        QCOMPARE(pushed.cellOf(10114)->likeNumberLabel()->text(), QStringLiteral("2"));
        QCOMPARE(pages(portal.portal(), false), QStringList{"1"});

        // A refresh binds the list anew: the same comment is voted again, once.
        screen->pullToRefresh();
        WAIT_COMPARE(inFlight(), 0);
        QVERIFY(!screen->isliked());
        likeOnce();
        QCOMPARE(votes(), 2);
        likeOnce();
        QCOMPARE(votes(), 2);

        // So does a further page, which the reader wheels down to.
        for (int notch = 0; notch < 200 && !pages(portal.portal(), false).contains("2"); ++notch) {
            pointer.wheel(middle, QPoint(0, -120));
            clock.advance(50);
        }
        QVERIFY(pages(portal.portal(), false).contains("2"));
        WAIT_COMPARE(inFlight(), 0);
        QVERIFY(!screen->isliked());
        likeOnce();
        QCOMPARE(votes(), 3);
    }

    // A drag over the list is no tap; on the pushed screen the back gesture is on while it is shown.
    void dragIsNoTapAndBackGestureFollowsTheScreen()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedScreen pushed("1001");
        QVERIFY(pushed.loaded());
        QVERIFY(BackGesture::enableBackGesture(pushed.nav));
        CommentCell *cell = pushed.cellOf(10114);
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(100, 30));
        QTest::mouseMove(cell, QPoint(100, 90));
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(100, 90));
        QVERIFY(ActionSheet::visibleSheets().isEmpty());

        pushed.nav->popViewControllerAnimated(false);
        QVERIFY(!BackGesture::enableBackGesture(pushed.nav));
    }
};

QTEST_MAIN(TestCommentScreen)
#include "tst_comment_screen.moc"
