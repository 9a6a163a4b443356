#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString &overrideRoot()
{
    static QString root;
    return root;
}

QString ensureDir(const QString &path)
{
    QDir dir(path);
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}
} // namespace

QString DataFolder::root()
{
    if (!overrideRoot().isEmpty())
        return ensureDir(overrideRoot());
    const QString env = qEnvironmentVariable("NEWSCLIENT_DATA_DIR");
    if (!env.isEmpty())
        return ensureDir(env);
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void DataFolder::setRoot(const QString &path)
{
    overrideRoot() = path;
}

void DataFolder::configureFromArguments(const QStringList &arguments)
{
    const int index = arguments.indexOf(QStringLiteral("--data-dir"));
    if (index >= 0 && index + 1 < arguments.size())
        setRoot(QDir(arguments.at(index + 1)).absolutePath());
}

QString DataFolder::documents()
{
    return ensureDir(root() + QStringLiteral("/Documents"));
}

QString DataFolder::documentPath(const QString &fileName)
{
    return documents() + QLatin1Char('/') + fileName;
}

QString DataFolder::preferencesFile()
{
    return ensureDir(root() + QStringLiteral("/Preferences")) + QStringLiteral("/defaults.plist");
}

QString DataFolder::imageCache()
{
    return ensureDir(root() + QStringLiteral("/ImageCache"));
}

bool DataFolder::writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
