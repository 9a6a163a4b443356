#pragma once

#include "APIClient.h"

#include <QJsonValue>
#include <QString>
#include <QVariantList>

#include <optional>

// Every request of the points service ("/data.ashx" on the points host, the kind in "class"). Each
// is a GET through APIClient, so it carries "appid" and the APPID header. The balance, shop list and
// histories keep an offline copy (the histories never in the HTTP disk cache); the check-in and share
// rewards, the exchange order and the offer-wall set-up are one-time results: no offline copy, no HTTP
// disk cache, a failure reaches the failure handler (a stored set-up would hand an old address and
// reward scale out as current).
class PointsClient
{
public:
    using Success = APIClient::Success;
    using Failure = APIClient::Failure;

    // The channel value sent with the requests and inside the exchange text.
    static QString channel();

    // The requests below take the scope of their answers (AnswerScope); the balance, shop list and
    // histories keep an offline copy only of an answer of their shape (a code of 1 with a balance; a
    // list page).
    // FromService: the balance after a change of points, never answered from the offline copy (a
    // failure reaches the failure handler); the answer is still stored.
    enum class Balance { MayBeStored, FromService };
    static HTTPTask *balance(const QString &uid, Success success, Failure failure,
                             Balance source = Balance::MayBeStored, const AnswerScope &scope = {});
    static HTTPTask *checkInReward(const QString &uid, Success success, Failure failure);
    static HTTPTask *shareReward(const QString &uid, Success success, Failure failure);
    // start: the number of items already listed when the list loads more; none for the first page.
    static HTTPTask *shopList(std::optional<qint64> start, Success success, Failure failure,
                              const AnswerScope &scope = {});
    static HTTPTask *taskHistory(qint64 pageIndex, const QString &uid, Success success, Failure failure,
                                 const AnswerScope &scope = {});
    static HTTPTask *orderHistory(qint64 pageIndex, const QString &uid, Success success, Failure failure,
                                  const AnswerScope &scope = {});

    // Removes every stored page of the two histories (order records hold card passwords) from the
    // offline copy, whichever pages are there, leaving none of their bytes in its files (see
    // APICache::erasePrivate()); run when a reader's session ends. formerUid names the reader whose
    // pages an older version may have stored unmarked.
    static void forgetHistories(const QString &formerUid);
    static HTTPTask *initialize(const QString &uid, Success success, Failure failure,
                                const AnswerScope &scope = {});
    // Sends an exchange order with its "sign" (see exchangeSign()); QXUser::placeOrder() sends it.
    static HTTPTask *exchange(const QString &sign, Success success, Failure failure,
                              const AnswerScope &scope = {});

    enum class SignError {
        // A server, account or password value holds "&" or "=", which would add fields to the order.
        BadField,
        // The exchange key of the build is not exactly 32 bytes (the default build has none).
        NoKey,
        // The cipher failed.
        CipherFailed,
    };
    struct Sign
    {
        QString text;
        std::optional<SignError> error;
        bool isValid() const { return !error; }
    };
    // The "sign" of an exchange order: the text "server=...&account=...&password=...&id=...&userid=
    // ...&channel=..." encrypted with AES-256-CBC under the exchange key (zero IV, PKCS#7) and written
    // in Base64. The QB exchange passes empty server, account and password.
    static Sign exchangeSign(const QString &server, const QString &account, const QString &password,
                             qint64 itemId, const QString &uid);
    // The same with the key given (the build's key in exchangeSign()).
    static Sign exchangeSign(const QString &server, const QString &account, const QString &password,
                             qint64 itemId, const QString &uid, const QString &key);

    // The envelope's "code" as an integer (a numeric text reads the same; a missing code is 0, a failure).
    static qint64 code(const QJsonValue &answer);
    // The balance of a balance answer: "point" when it is a number or a numeric text, none otherwise.
    static std::optional<qint64> balanceOf(const QJsonValue &answer);
    // A page of a list answer (shop, histories): the dictionaries of "data"."list", and how many
    // records the page held (rows that are not dictionaries included, as the service counts its page).
    struct Page
    {
        QVariantList rows;
        qsizetype count = 0;
    };
    // None unless the answer is a dictionary whose "data" is a dictionary holding a "list" array.
    static std::optional<Page> listPage(const QJsonValue &answer);
    // The points granted by a reward answer ("data"."point"), never below 0.
    static qint64 rewardOf(const QJsonValue &answer);
};
