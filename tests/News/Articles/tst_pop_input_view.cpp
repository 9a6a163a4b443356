// The comment input pop-up in the shared pop-up window: the send threshold, the ways of closing it,
// and the item pages' post through it against the stand-in portal.
#include "Articles/CommentClient.h"
#include "Articles/PopInputView.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Foundation/Scheduler.h"
#include "Network/NetworkActivityIndicator.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/ProgressHUD.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace ScreenTestHelpers;

class TestPopInputView : public QObject
{
    Q_OBJECT
private slots:
    // Send is enabled once the text's chineseTextLength reaches the minimum (2): a CJK character
    // counts 1, an ASCII letter one half, and a character with a zero byte in its UTF-16 form ("一",
    // U+4E00) one half too.
    void sendThreshold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one CJK character") << "好" << false;
        QTest::newRow("two CJK characters") << "好好" << true;
        QTest::newRow("一一 counts 1") << "一一" << false;
        QTest::newRow("two letters") << "ab" << false;
        QTest::newRow("three letters") << "abc" << true;
        QTest::newRow("letter and CJK") << "a好" << true;
    }
    void sendThreshold()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        VirtualClock clock;
        Window window;
        window.makeKeyAndVisible();
        QPointer<PopInputView> popup = new PopInputView;
        popup->showWithTitle("写跟帖", {}, {});
        QCOMPARE(popup->minLength(), 2);
        QCOMPARE(popup->contentTextView()->placeholderText(), QStringLiteral("不少于2个字"));
        QVERIFY(!popup->sendButton()->isEnabled());
        popup->contentTextView()->insertPlainText(text);
        QCOMPARE(popup->sendButton()->isEnabled(), enabled);
        popup->hide();
        clock.advance(1000);
        flushDeletes();
        QVERIFY(!popup);
    }

    // An initial text leaves send disabled until the text is edited; the card rises into place.
    void initialTextAndRise()
    {
        VirtualClock clock;
        Window window;
        window.makeKeyAndVisible();
        QPointer<PopInputView> popup = new PopInputView;
        popup->showWithTitle("写跟帖", 2, "已经够长的文字", {}, {});
        QVERIFY(!popup->sendButton()->isEnabled());
        QCOMPARE(popup->y(), Window::screenSize().height());
        clock.advance(PopInputView::kRiseMs);
        QCOMPARE(popup->y(), Window::screenSize().height() - PopInputView::kHeight);
        QCOMPARE(popup->parentWidget(), JVPopWindow::sharedWindow());
        popup->hide();
        clock.advance(1000);
    }

    // Typing right after the card opens lands in its field, whether the card is still rising or in
    // place; once in place the field holds the focus and shows it, and send follows the text.
    void typingRightAfterOpeningLandsInTheField_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("on the next turn") << 1;
        QTest::newRow("halfway up") << PopInputView::kRiseMs / 2;
        QTest::newRow("in place") << PopInputView::kRiseMs;
    }
    void typingRightAfterOpeningLandsInTheField()
    {
        QFETCH(int, waitMs);
        VirtualClock clock;
        Window window;
        window.makeKeyAndVisible();
        QPointer<PopInputView> popup = new PopInputView;
        popup->showWithTitle("写跟帖", {}, {});
        clock.advance(waitMs);
        PointerDrag pointer(&window);
        pointer.type("great match");
        QCOMPARE(popup->contentTextView()->toPlainText(), QStringLiteral("great match"));
        QVERIFY(popup->sendButton()->isEnabled());
        clock.advance(PopInputView::kRiseMs);
        QCOMPARE(QApplication::focusWidget(), popup->contentTextView());
        auto *ring = popup->contentTextView()->findChild<QWidget *>("focusRing");
        QVERIFY(ring && ring->isVisible());
        QCOMPARE(ring->size(), popup->contentTextView()->size());
        popup->hide();
        clock.advance(1000);
    }

    // Every way of closing runs the cancel handler once: the cancel button, a tap on the dimmed area
    // (not a tap on the card), the caller's hide().
    void closingRunsTheCancelHandlerOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("tap outside") << "outside";
        QTest::newRow("hide") << "hide";
        QTest::newRow("Esc") << "escape";
    }
    void closingRunsTheCancelHandlerOnce()
    {
        QFETCH(QString, how);
        VirtualClock clock;
        Window window;
        window.makeKeyAndVisible();
        QPointer<PopInputView> popup = new PopInputView;
        int cancels = 0;
        QStringList sent;
        popup->showWithTitle(
            "写跟帖", [&](PopInputView *) { ++cancels; }, [&](const QString &text) { sent << text; });
        clock.advance(PopInputView::kRiseMs);
        JVPopWindow *overlay = JVPopWindow::sharedWindow();

        // A tap on the card's own area keeps it open.
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() / 2, 30));
        QVERIFY(popup->isShown());
        popup->contentTextView()->insertPlainText("你好");
        popup->sendButton()->click();
        QCOMPARE(sent, QStringList{"你好"});
        QVERIFY(popup->isShown()); // the caller closes it

        if (how == "cancel")
            popup->cancelButton()->click();
        else if (how == "outside")
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(100, 100));
        else if (how == "escape")
            PointerDrag(&window).key(Qt::Key_Escape);
        else
            popup->hide();
        QCOMPARE(cancels, 1);
        popup->hide(); // closing again does nothing
        QCOMPARE(cancels, 1);
        clock.advance(1000);
        flushDeletes();
        QVERIFY(!popup);
        QVERIFY(!overlay->isShown());
        // A later tap on the window reaches no closed card.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(cancels, 1);
    }

    // The keyboard sends: Ctrl+Return (or Ctrl+Enter) does what send does, only while send is enabled
    // and without adding a line; plain Return adds a line. Tab reaches the card's buttons (取消, 发送,
    // then the field again) and Space presses the focused one.
    void keyboardSends()
    {
        VirtualClock clock;
        Window window;
        window.makeKeyAndVisible();
        QPointer<PopInputView> popup = new PopInputView;
        QStringList sent;
        popup->showWithTitle("写跟帖", {}, [&](const QString &text) { sent << text; });
        clock.advance(PopInputView::kRiseMs);
        PointerDrag pointer(&window);
        pointer.type("ab");
        pointer.key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(sent.isEmpty()); // too short to send
        QCOMPARE(popup->contentTextView()->toPlainText(), QStringLiteral("ab"));
        pointer.type("c");
        pointer.key(Qt::Key_Return);
        QCOMPARE(popup->contentTextView()->toPlainText(), QStringLiteral("abc\n"));
        pointer.key(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(sent, QStringList{"abc\n"});
        pointer.key(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(QApplication::focusWidget(), popup->contentTextView());

        pointer.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), popup->cancelButton());
        pointer.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), popup->sendButton());
        auto *ring = popup->sendButton()->findChild<QWidget *>("focusRing");
        QVERIFY(ring && ring->isVisible());
        pointer.key(Qt::Key_Space);
        QCOMPARE(sent.size(), 3);
        pointer.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), popup->contentTextView());
        popup->hide();
        clock.advance(1000);
    }

    // The item pages' post: accepted, "发表成功" and the pop-up goes 1 s later; refused or failed,
    // "发表失败, 请重试" and the pop-up stays with its text and send enabled.
    void itemPagePost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << "好文章" << false << true;
        QTest::newRow("refused") << "代练广告请加群" << false << false;
        QTest::newRow("failed") << "好文章" << true << false;
    }
    void itemPagePost()
    {
        QFETCH(QString, text);
        QFETCH(bool, serverDown);
        QFETCH(bool, accepted);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        Window window;
        window.makeKeyAndVisible();
        if (serverDown)
            portal->setFailure("/comment2/api/commentadd.ashx", Portal::Failure::serverError());
        QPointer<PopInputView> popup = new PopInputView;
        popup->showWithTitle("写跟帖", {}, [&](const QString &typed) {
            CommentClient::sendItemPagePost(popup, "1003", "新英雄技能曝光", typed);
        });
        popup->contentTextView()->insertPlainText(text);
        popup->sendButton()->click();
        QVERIFY(!popup->sendButton()->isEnabled());
        WAIT_COMPARE(NetworkActivityIndicator::instance().count(), 0);
        QCOMPARE(hudTexts(&window), QStringList{accepted ? "发表成功" : "发表失败, 请重试"});
        const Portal::Request sent = portal->requests(Portal::Service::Comment).at(0);
        QCOMPARE(sent.form.size(), 12);
        QCOMPARE(sent.formValue("domain"), QStringLiteral("news"));
        if (accepted) {
            clock.advance(CommentClient::kItemPageHideMs);
            flushDeletes();
            QVERIFY(!popup);
        } else {
            clock.advance(3000);
            QVERIFY(popup && popup->isShown());
            QVERIFY(popup->sendButton()->isEnabled());
            QCOMPARE(popup->contentTextView()->text(), text);
            popup->hide();
            clock.advance(1000);
        }
    }
};

QTEST_MAIN(TestPopInputView)
#include "tst_pop_input_view.moc"
