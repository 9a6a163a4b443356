/*
 * Loads the Qt base and web engine Chinese translators from Qt's translation folder and installs
 * them on the application. The result is cached, so later calls neither load again nor log again.
 */
#include "Translations.h"

#include "Foundation/DebugLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <optional>

bool Translations::installToolkit()
{
    // The first outcome, success or failure, is returned from then on.
    static std::optional<bool> installed;
    if (installed)
        return *installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool all = true;
    // "qt" brings qtbase's texts; the engine's context menu is in its own file.
    for (const char *name : {"qt_zh_CN", "qtwebengine_zh_CN"}) {
        // The application object owns each translator, keeping it alive while installed.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(name), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            // One missing file makes the result false, but a file that did load stays installed.
            all = false;
            delete translator;
            DebugLog::line(lcUI(),
                           QStringLiteral("no translation %1 in %2").arg(QString::fromLatin1(name), folder));
        }
    }
    installed = all;
    return all;
}
