#include "TestDataFolder.h"

#include "Foundation/DataFolder.h"
#include "Foundation/UserDefaults.h"

#include <QDirIterator>
#include <QFile>

TestDataFolder::TestDataFolder()
{
    DataFolder::setRoot(m_dir.path());
    UserDefaults::resetStandard();
}

TestDataFolder::~TestDataFolder()
{
    UserDefaults::resetStandard();
    DataFolder::setRoot(QString());
}

QStringList TestDataFolder::filesHolding(const QString &folder, const QByteArray &bytes)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file removed after it was listed (a database's log closed by its writer) holds nothing;
        // one that is there but cannot be read is reported, as it may hold the bytes.
        if (!file.open(QIODevice::ReadOnly)) {
            if (file.exists())
                found << file.fileName();
            continue;
        }
        if (file.readAll().contains(bytes))
            found << file.fileName();
    }
    return found;
}
