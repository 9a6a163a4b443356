#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QVariant;

// The read marks: ids of the articles opened from a news list, the search results or a special page,
// kept under the user-defaults key "readNewsMutableDictionary" (id text -> 1) and written through on
// each mark. An id is the same whether it came as a number or as text. The store keeps the newest
// kMaxMarks marks; the order of marking is kept beside them under "readNewsOrder".
class ReadNewsManager
{
public:
    static constexpr int kMaxMarks = 5000;

    static ReadNewsManager *manager();
    // Reads the stored marks again (the shared instance after a change of data folder).
    void reload();

    const QVariantMap &readNewsDictionary() const { return m_readNewsDictionary; }

    // 1 when the id is marked read, 0 otherwise.
    int statusOfAid(const QVariant &aid) const;
    void addAid(const QVariant &aid);

private:
    ReadNewsManager();
    QVariantMap m_readNewsDictionary;
    QStringList m_order; // oldest first
};
