#pragma once

#include <QString>

class QVariant;

// The recently opened articles per news channel, newest first and without duplicates, kept under the
// user-defaults key "ScanManagerUserDefaultKey" (channel title -> array of id texts). A news list sends
// the first five of its channel with each request. Each channel keeps at most kMaxIds ids.
class ScanManager
{
public:
    static constexpr int kMaxIds = 50;
    static constexpr int kSentIds = 5;

    // Records an opened article; an id already present keeps its place. No id or no key: nothing.
    static void saveAid(const QVariant &aid, const QString &key);
    // The first five ids of the channel joined with ","; empty when none or no key.
    static QString getAidsforKey(const QString &key);
};
