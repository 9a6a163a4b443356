#pragma once

#include <QTemporaryDir>

// A fresh temporary data folder for one test: the client's files (Documents, Preferences, caches)
// go there, and the user defaults are read anew from it.
class TestDataFolder
{
public:
    TestDataFolder();
    ~TestDataFolder();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
