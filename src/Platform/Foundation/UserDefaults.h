#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

// The user defaults: small typed values kept in one property-list file (Preferences/defaults.plist
// under the data folder). Values are held in memory; synchronize() has the file written atomically by a
// writer thread, from a snapshot of the values, so no write holds the window however large the file.
// A file that cannot be read (not a property list, nested too deep, not a regular file) is moved
// aside as "defaults.plist.unreadable-<time stamp>" (the newest few are kept) and the defaults start
// empty, so nothing stored is overwritten; when it cannot be moved, nothing is written over it.
// The file is never made one that the reader refuses: a change that would make it larger than
// PropertyList::kMaxFileBytes or nest deeper than PropertyList::kMaxDepth is refused (and logged), and
// the values stay as they were.
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    static UserDefaults &standard();
    // Writes what is left to write, then forgets the in-memory values so the next access reads the file
    // of the current data folder.
    static void resetStandard();

    ~UserDefaults() override;

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    // False when the change is refused (see above); an invalid value removes the key.
    bool setValue(const QString &key, const QVariant &value);
    void removeValue(const QString &key);

    QString stringForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QDateTime dateForKey(const QString &key) const;

    // Hands the values to the writer when they changed since they were last handed over, or when its
    // last write failed (so a failed write is tried again); returns at once. False when they cannot be
    // written at all (an unreadable file is kept in their place).
    bool synchronize();
    // Waits until the writer has written everything handed to it: at quit, and for callers that must
    // know. False when its last write failed (a full disk) or nothing can be written.
    bool flush();

signals:
    void changed(const QString &key);

private:
    class Writer;

    UserDefaults();
    void load() const;
    // The bytes the key's entry takes in the file with that value; none when the file would then be one
    // the reader refuses. The entries' sizes are counted once, at the first change, then kept up to date.
    std::optional<qint64> entryBytes(const QString &key, const QVariant &value);

    mutable bool m_loaded = false;
    mutable bool m_keepsUnreadableFile = false; // an unreadable file that could not be moved aside
    mutable QVariantMap m_values;
    bool m_dirty = false;
    // The bytes each entry takes in the file, and their sum (valid once m_sized).
    bool m_sized = false;
    QHash<QString, qint64> m_entrySizes;
    qint64 m_entryBytes = 0;
    std::unique_ptr<Writer> m_writer;
};
