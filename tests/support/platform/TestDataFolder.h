#pragma once

#include <QStringList>
#include <QTemporaryDir>

// A fresh temporary data folder for one test: the client's files (Documents, Preferences, caches)
// go there, and the user defaults are read anew from it.
class TestDataFolder
{
public:
    TestDataFolder();
    ~TestDataFolder();
    QString path() const { return m_dir.path(); }

    // Every file under the folder (its subfolders included) that holds the bytes, for checks that a
    // secret or an answer was written nowhere. A file that cannot be read is listed too.
    static QStringList filesHolding(const QString &folder, const QByteArray &bytes);

private:
    QTemporaryDir m_dir;
};
