#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariant>

// The user defaults: small typed values kept in one property-list file (Preferences/defaults.plist
// under the data folder). Values are held in memory; synchronize() writes the file atomically.
// A file that cannot be read (not a property list, nested too deep, not a regular file) is moved
// aside as "defaults.plist.unreadable-<time stamp>" (the newest few are kept) and the defaults start
// empty, so nothing stored is overwritten; when it cannot be moved, nothing is written over it.
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    static UserDefaults &standard();
    // Forgets the in-memory values so the next access reads the file of the current data folder.
    static void resetStandard();

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void removeValue(const QString &key);

    QString stringForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QDateTime dateForKey(const QString &key) const;

    // Writes the values to disk; true on success (or when nothing changed).
    bool synchronize();

signals:
    void changed(const QString &key);

private:
    UserDefaults();
    void load() const;

    mutable bool m_loaded = false;
    mutable bool m_keepsUnreadableFile = false; // an unreadable file that could not be moved aside
    mutable QVariantMap m_values;
    bool m_dirty = false;
};
