/*
 * Loads the client's plugin libraries by base name, trying each candidate folder in order and
 * returning the first root object that loads. Plugins::instance remembers every name's outcome,
 * failure included, so each name is searched for and logged at most once per process. A loader
 * that succeeds is parented to the application object and marked not to unload, so its object
 * stays valid.
 */
#include "Plugins.h"

#include "Foundation/DebugLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPluginLoader>

namespace {
QStringList pluginDirectories()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Next to the executable (plugins/), the install layout (the plugin folder relative to the
    // installed executable) and the build tree.
    QStringList dirs{appDir + QStringLiteral("/plugins")};
#ifdef NEWSCLIENT_INSTALLED_PLUGIN_DIR
    // The install folder is a compile-time text joined to the executable's folder by literal
    // concatenation; the build-tree folder is taken as it is.
    dirs << appDir + QStringLiteral("/" NEWSCLIENT_INSTALLED_PLUGIN_DIR);
#endif
#ifdef NEWSCLIENT_PLUGIN_DIR
    dirs << QStringLiteral(NEWSCLIENT_PLUGIN_DIR);
#endif
    return dirs;
}

QObject *load(const QString &baseName)
{
    QStringList errors;
    for (const QString &dir : pluginDirectories()) {
        // For example, baseName "camera" is looked for as "libcamera.so" in each folder.
        const QString path = QDir(dir).absoluteFilePath(QStringLiteral("lib%1.so").arg(baseName));
        if (!QFile::exists(path))
            continue;
        // The loader stays alive (and loaded) for the whole process.
        auto *loader = new QPluginLoader(path, QCoreApplication::instance());
        loader->setLoadHints(QLibrary::PreventUnloadHint);
        // A file that exists but fails to load does not end the search: its error is kept and the
        // next folder is tried.
        if (QObject *instance = loader->instance())
            return instance;
        errors << loader->errorString();
        delete loader;
    }
    // The reason lists each failed folder's error joined by "; ", or says "not found" when no
    // folder had the file.
    DebugLog::line(lcFoundation(), QStringLiteral("plugin %1 not available: %2")
                                       .arg(baseName, errors.isEmpty() ? QStringLiteral("not found")
                                                                       : errors.join(QStringLiteral("; "))));
    return nullptr;
}
} // namespace

QObject *Plugins::instance(const QString &baseName)
{
    // A failed name is stored as null, so later calls return null without searching or logging
    // again.
    static QHash<QString, QObject *> tried;
    const auto found = tried.constFind(baseName);
    if (found != tried.constEnd())
        return *found;
    QObject *instance = load(baseName);
    tried.insert(baseName, instance);
    return instance;
}
