#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The offer walls' shared set-up values: the client's address as the points service sees it, the
// points one unit of a wall's reward is worth, and the walls switched on. One shared object,
// filled by the earn-points screen's set-up request (PointsClient::initialize()).
class AdManager
{
public:
    static AdManager *sharedInstance();

    QString ipAddress;
    // Single precision: the tag and the rewards round as the walls' own arithmetic does.
    float pointScale = 0;
    QStringList channels;
    QJsonValue money; // kept as the set-up answered it

    // The wall names of the set-up.
    static QString wapsChannel() { return QStringLiteral("万普"); }
    static QString youMiChannel() { return QStringLiteral("有米"); }
    static QString moPanChannel() { return QStringLiteral("磨盘"); }

    // Takes the values of a set-up answer: a dictionary whose "code" is 1 with a dictionary "data" of
    // "money", "scale", "channels" (names joined by ",") and "ip". Empty "channels" or "ip" keep the
    // earlier ones. False, with nothing changed, for any other answer.
    bool applySetUp(const QJsonValue &answer);

    // The tag by which the walls know the user: the user id and the point scale with two decimals
    // ("12,10.00"), the single-precision scale rounded as printf does (0.045 is stored just above
    // 0.045 and gives "0.05"; 0.005 just below and gives "0.00").
    static QString userTag(const QString &uid, float pointScale);
    // The "key" of a WAPS list request: the pairs sorted by key (by character code), written
    // "key=value" (numbers as decimal digits, texts as they are, nothing escaped), joined by "&",
    // and the MD5 of that text in upper-case hexadecimal.
    static QString wapsSignature(const QVariantMap &parameters);
    // The signed text itself (before the digest).
    static QString wapsSignedText(const QVariantMap &parameters);
};
