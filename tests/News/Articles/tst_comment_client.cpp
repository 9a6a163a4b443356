// The comment service's requests: how they are built, and what the stand-in portal makes of them.
#include "Articles/CommentClient.h"
#include "Common/APICache.h"
#include "Common/QXUser.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/NetworkActivityIndicator.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

namespace {

using namespace ScreenTestHelpers;

// Signs the shared user in or out for the request under test; an empty uid clears the token, so
// the session reads as signed out, and a uid such as "345" gets the token "token-345".
void signIn(const QString &uid, const QString &name)
{
    QXUser *user = QXUser::sharedInstance();
    user->setToken(uid.isEmpty() ? QString() : QStringLiteral("token-") + uid);
    user->setUid(uid);
    user->setName(name);
}

} // namespace

class TestCommentClient : public QObject
{
    Q_OBJECT
private slots:
    // Signs out after every test function and data row, so a session set by one test does not
    // reach the shared user of the next.
    void cleanup() { signIn({}, {}); }

    // Every request as the service reads it: list addresses with their page, the thread's domain,
    // the poster, the reply prefix and id.
    void requestsAreBuiltFromTheThreadAndTheSession_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("uid"); // "" signed out
        QTest::addColumn<int>("shown");   // newest comments listed when more are asked for
        QTest::addColumn<int>("storey");  // -1: a new comment
        QTest::addColumn<QString>("expectedDomain");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QString>("expectedPrefix");
        QTest::addColumn<QVariant>("expectedUser");
        QTest::addColumn<QVariant>("expectedUserId");
        // Rows that give no domain expect this domain back, both in the list parameters and in a
        // comment-screen post.
        const QString news = Settings::newsSiteDomain();
        // Nothing shown yet gives page 1; signed out, the post carries the anonymous name and a
        // numeric userid of 0 rather than a string.
        QTest::newRow("no domain, signed out, first page")
            << ""
            << "" << 0 << -1 << news << 1 << "" << QVariant(CommentClient::kAnonymousName) << QVariant(0);
        // With 10 per page, 10 shown asks for page 2, 20 asks for page 3 and 19 still asks for
        // page 2, as the following rows check; storey 0 is the comment itself, hence the prefix
        // without a floor number.
        QTest::newRow("picture domain, signed in, 10 shown, reply to the comment")
            << "pic"
            << "345" << 10 << 0 << "pic" << 2 << "回复楼主:" << QVariant("峡谷之巅") << QVariant("345");
        QTest::newRow("20 shown, reply to floor 3")
            << "cos"
            << "345" << 20 << 3 << "cos" << 3 << "回复3楼:" << QVariant("峡谷之巅") << QVariant("345");
        QTest::newRow("19 shown, signed out reply to floor 12")
            << ""
            << "" << 19 << 12 << news << 2 << "回复12楼:" << QVariant(CommentClient::kAnonymousName)
            << QVariant(0);
    }
    // Each row walks one session through paging, list addresses and both kinds of post, so a
    // change to any builder shows up as a mismatch against the row's expected values.
    void requestsAreBuiltFromTheThreadAndTheSession()
    {
        QFETCH(QString, domain);
        QFETCH(QString, uid);
        QFETCH(int, shown);
        QFETCH(int, storey);
        QFETCH(QString, expectedDomain);
        QFETCH(int, expectedPage);
        QFETCH(QString, expectedPrefix);
        QFETCH(QVariant, expectedUser);
        QFETCH(QVariant, expectedUserId);
        // The display name is set only when signed in; the expected user and userid columns depend
        // on this.
        signIn(uid, uid.isEmpty() ? QString() : QStringLiteral("峡谷之巅"));

        const int page = CommentClient::nextPage(shown);
        QCOMPARE(page, expectedPage);
        const QUrl newest(CommentClient::newestListUrl("1001", page));
        QCOMPARE(newest.path(), QStringLiteral("/comment2/api/newdata.ashx"));
        const QUrlQuery query(newest);
        QCOMPARE(query.queryItemValue("format"), QStringLiteral("json"));
        QCOMPARE(query.queryItemValue("param2"), QStringLiteral("1001"));
        QCOMPARE(query.queryItemValue("page"), QString::number(expectedPage));
        QCOMPARE(query.queryItemValue("perpage"), QStringLiteral("10"));
        // The thread's domain is not checked in the list address; listParameters supplies it as
        // param1, and an empty domain falls back to the news site.
        QCOMPARE(CommentClient::listParameters(domain).value("param1").toString(), expectedDomain);
        // Compared as whole strings, so the hot list must be exactly the page-1 newest address
        // with these two items appended in this order.
        QCOMPARE(CommentClient::hotListUrl("1001"),
                 CommentClient::newestListUrl("1001", 1) + QStringLiteral("&param4=1&sort=support"));

        const QString prefix = storey < 0 ? QString() : CommentClient::replyPrefix(storey);
        QCOMPARE(prefix, expectedPrefix);
        // A new comment replies to id 0; a reply carries the comment's id as a 64-bit integer, and
        // it is compared as a QVariant, so the type matters as well as the value.
        const QVariant rid = storey < 0 ? QVariant(0) : QVariant(qint64(10101));
        const QVariantMap screenPost = CommentClient::postFields(
            CommentClient::PostKind::CommentScreen, "1001", domain, "标题", prefix + "说得好", rid);
        // The size check, with the checks below, pins the whole field set: any added or dropped
        // field fails here.
        QCOMPARE(screenPost.size(), 13);
        QCOMPARE(screenPost.value("source").toString(), QStringLiteral("mobile"));
        QCOMPARE(screenPost.value("domain").toString(), expectedDomain);
        QCOMPARE(screenPost.value("content").toString(), expectedPrefix + "说得好");
        QCOMPARE(screenPost.value("rid"), rid);
        QCOMPARE(screenPost.value("user"), expectedUser);
        QCOMPARE(screenPost.value("userid"), expectedUserId);
        QCOMPARE(screenPost.value("newsurl").toString(), Settings::feedbackHost() + "/1001/");
        QCOMPARE(screenPost.value("title").toString(), QStringLiteral("标题"));
        // Each key is compared as text through QByteArray, not as a pointer; "channel" must be
        // "1", while commenttype and qtype must be "0".
        for (const char *key : {"channel", "commenttype", "qtype"})
            QCOMPARE(screenPost.value(key).toString(), QString(key == QByteArray("channel") ? "1" : "0"));
        QCOMPARE(screenPost.value("format").toString(), QStringLiteral("txt"));

        // The item pages post to the news site's thread, never a reply, without "source".
        const QVariantMap pagePost =
            CommentClient::postFields(CommentClient::PostKind::ItemPage, "1001", domain, "标题", "说得好");
        // One field fewer than the screen post: "source" is left out, and the row's domain and
        // reply id are ignored.
        QCOMPARE(pagePost.size(), 12);
        QVERIFY(!pagePost.contains("source"));
        QCOMPARE(pagePost.value("domain").toString(), Settings::newsSiteDomain());
        QCOMPARE(pagePost.value("rid"), QVariant(0));
        QCOMPARE(pagePost.value("user"), expectedUser);
    }

    // An item id never changes the shape of an address.
    void itemIdsAreEncodedInAddresses()
    {
        // The id holds '&', a second "param2=", a "/../" segment and a space; each must come back
        // whole after decoding, so it is encoded rather than pasted into the address.
        const QString aid = QStringLiteral("1&param2=9/../x y");
        QCOMPARE(QUrlQuery(QUrl(CommentClient::newestListUrl(aid, 1)))
                     .queryItemValue("param2", QUrl::FullyDecoded),
                 aid);
        QCOMPARE(QUrlQuery(QUrl(CommentClient::countUrl(aid))).queryItemValue("aid", QUrl::FullyDecoded),
                 aid);
        // The id also feeds newsurl, which must not end up holding a bare "/../" segment.
        QVERIFY(!CommentClient::postFields(CommentClient::PostKind::ItemPage, aid, "", "", "x")
                     .value("newsurl")
                     .toString()
                     .contains("/../"));
    }

    void acceptedAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        // Only an array whose first element is an object with status true counts as accepted;
        // every other shape is refused, even an object whose own status is true.
        QTest::newRow("status true") << QByteArray(R"([{"status": true}])") << true;
        QTest::newRow("status false") << QByteArray(R"([{"status": false, "msg": "x"}])") << false;
        QTest::newRow("empty array") << QByteArray("[]") << false;
        QTest::newRow("object") << QByteArray(R"({"status": true})") << false;
        QTest::newRow("element 0 not an object") << QByteArray("[true]") << false;
        QTest::newRow("no status") << QByteArray(R"([{"msg": "ok"}])") << false;
    }
    void acceptedAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        // The answer is parsed once more for each branch; anything that is not an array, including
        // invalid JSON, reaches isAccepted as an object.
        QCOMPARE(CommentClient::isAccepted(QJsonDocument::fromJson(answer).isArray()
                                               ? QJsonValue(QJsonDocument::fromJson(answer).array())
                                               : QJsonValue(QJsonDocument::fromJson(answer).object())),
                 accepted);
    }

    // Against the portal: a post is appended to its own thread (aid and domain) and counted; a text
    // the portal refuses is answered with status false and changes nothing.
    void postsAreAcceptedOrRefused()
    {
        TestDataFolder folder;
        PortalFixture portal;
        signIn("345", "峡谷之巅");
        // Asks for the item's count through a throwaway sender and waits up to 5000 ms for the
        // callback; -1 means no answer, because a real count is never below 0.
        auto countOf = [](const QString &aid) {
            int count = -1;
            QObject sender;
            CommentClient::fetchCount(&sender, aid,
                                      [&count](const QJsonValue &value) { count = value.toInt(); });
            if (!QTest::qWaitFor([&count] { return count >= 0; }, 5000))
                return -1;
            return count;
        };
        const int before = countOf("3001");
        // The portal's thread 3001 starts with comments, so a count that does not change can be
        // told apart from a failed fetch.
        QVERIFY(before > 0);

        QJsonValue answer;
        bool failed = false;
        // Resets both results before each post and waits until no request is in flight, so the
        // checks that follow see this post's answer only.
        auto post = [&](const QString &text) {
            answer = QJsonValue();
            failed = false;
            CommentClient::postComment(
                CommentClient::postFields(CommentClient::PostKind::CommentScreen, "3001", "cos", "冰雪",
                                          text),
                [&](HTTPTask *, const QJsonValue &value) { answer = value; },
                [&](HTTPTask *, const HTTPError &) { failed = true; });
            WAIT_COMPARE(inFlight(), 0);
        };
        // A refused text still gets an HTTP answer, so the error callback must not fire; the
        // refusal is read from the answer itself.
        post("这是一条违禁词评论");
        QVERIFY(!failed);
        QVERIFY(!CommentClient::isAccepted(answer));
        QCOMPARE(countOf("3001"), before);

        post("还原度真高");
        QVERIFY(CommentClient::isAccepted(answer));
        QCOMPARE(countOf("3001"), before + 1);

        QJsonObject newest;
        // The newest page of the cos thread must start with the accepted post, written under the
        // signed-in name.
        CommentClient::getNewestList(
            "3001", "cos", 1, [&](HTTPTask *, const QJsonValue &value) { newest = value.toObject(); }, {});
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(newest.value("items").toArray().at(0)["body"].toString(), QStringLiteral("还原度真高"));
        QCOMPARE(newest.value("items").toArray().at(0)["author"].toString(), QStringLiteral("峡谷之巅"));
        // The news-site thread of the same item does not hold it.
        QJsonObject other;
        // The same aid with an empty domain is a different thread, the news site's, and must stay
        // empty.
        CommentClient::getNewestList(
            "3001", "", 1, [&](HTTPTask *, const QJsonValue &value) { other = value.toObject(); }, {});
        WAIT_COMPARE(inFlight(), 0);
        QVERIFY(other.value("items").toArray().isEmpty());

        // The last post made to the portal must carry the session's userid, the mobile source and
        // the thread's domain.
        const Portal::Request sent =
            portal->requests(Portal::Service::Comment, "/comment2/api/commentadd.ashx").last();
        QCOMPARE(sent.formValue("userid"), QStringLiteral("345"));
        QCOMPARE(sent.formValue("source"), QStringLiteral("mobile"));
        QCOMPARE(sent.formValue("domain"), QStringLiteral("cos"));
    }

    // A second vote on the same comment is counted again by the service.
    void votesAreCounted()
    {
        TestDataFolder folder;
        PortalFixture portal;
        // Both votes go out at once, before any answer comes back; each is sent, with nothing held
        // back on the client side.
        for (int i = 0; i < 2; ++i)
            CommentClient::vote(qint64(10305), {}, {});
        WAIT_COMPARE(inFlight(), 0);
        QJsonArray items;
        CommentClient::getNewestList(
            "1003", "", 1, [&](HTTPTask *, const QJsonValue &value) { items = value["items"].toArray(); },
            {});
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(items.at(0)["id"].toInteger(), 10305);
        // The vote count is stored as the string "ext2", so it is compared as text.
        QCOMPARE(items.at(0)["ext2"].toString(), QStringLiteral("6"));
        QCOMPARE(portal->requests(Portal::Service::Comment, "/comment2/api/vote.ashx").at(0).formValue("vid"),
                 QStringLiteral("1"));
    }

    // A failed count with nothing stored is asked again every 5 s: one retry per sender however
    // often the sender asks, and none once the sender is gone.
    void countRetriesOncePerSenderWhileItLives()
    {
        TestDataFolder folder;
        PortalFixture portal;
        // Timers fire only when the clock is advanced, so the retry timing below is exact.
        VirtualClock clock;
        // An empty cache means no stored count can answer in place of the failing service.
        APICache::removeAllCacheJSONObject();
        portal->setFailure("/comment2/api/count.ashx", Portal::Failure::serverError());
        auto sender = std::make_unique<QObject>();
        QJsonValue shown;
        int shows = 0;
        auto show = [&](const QJsonValue &value) {
            shown = value;
            ++shows;
        };
        // Two fetches in a row for one sender, both failing, leave one pending retry rather than
        // two.
        CommentClient::fetchCount(sender.get(), "1001", show);
        CommentClient::fetchCount(sender.get(), "1001", show);
        WAIT_COMPARE(inFlight(), 0);
        QVERIFY(CommentClient::hasPendingCountRetry(sender.get()));
        CommentClient::fetchCount(sender.get(), "1001", show); // replaces the pending retry
        WAIT_COMPARE(inFlight(), 0);
        // The count of requests made so far, used as the baseline for the retry checks.
        const qsizetype asked = portal->requests(Portal::Service::Comment, "/comment2/api/count.ashx").size();

        // One retry period adds exactly one request, even though fetchCount was called three
        // times.
        clock.advance(CommentClient::kCountRetryMs);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(portal->requests(Portal::Service::Comment, "/comment2/api/count.ashx").size(), asked + 1);

        portal->clearFailures();
        // With failures cleared, the next retry succeeds and shows the count once: 14 for item
        // 1001.
        clock.advance(CommentClient::kCountRetryMs);
        WAIT_COMPARE(shows, 1);
        QCOMPARE(shown.toInt(), 14);
        QVERIFY(!CommentClient::hasPendingCountRetry(sender.get()));

        // A sender that goes while its retry waits takes the retry with it.
        portal->setFailure("/comment2/api/count.ashx", Portal::Failure::serverError());
        // The cache is cleared again, so the fresh failure for item 1003 falls back to a retry and
        // not to a stored count.
        APICache::removeAllCacheJSONObject();
        CommentClient::fetchCount(sender.get(), "1003", show);
        WAIT_COMPARE(inFlight(), 0);
        QVERIFY(CommentClient::hasPendingCountRetry(sender.get()));
        // Destroying the sender while its retry waits must cancel that retry.
        sender.reset();
        const qsizetype before =
            portal->requests(Portal::Service::Comment, "/comment2/api/count.ashx").size();
        // Three periods pass with no new request and no further call to show, so the cancelled
        // retry does not come back on a later tick.
        clock.advance(3 * CommentClient::kCountRetryMs);
        QCOMPARE(portal->requests(Portal::Service::Comment, "/comment2/api/count.ashx").size(), before);
        QCOMPARE(shows, 1);
    }
};

QTEST_MAIN(TestCommentClient)
#include "tst_comment_client.moc"
