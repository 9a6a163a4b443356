#pragma once

#include <QByteArray>
#include <QString>

// Where the client keeps its files: the data folder (AppDataLocation, or the folder given by
// --data-dir / NEWSCLIENT_DATA_DIR), with Documents/ (session, offline cache, launch image),
// Preferences (user defaults) and the image cache below it.
class DataFolder
{
public:
    static QString root();
    // Overrides the data folder (the --data-dir option; tests use a temporary folder).
    static void setRoot(const QString &path);
    // Reads --data-dir DIR from the arguments or NEWSCLIENT_DATA_DIR from the environment.
    static void configureFromArguments(const QStringList &arguments);

    static QString documents(); // created on first use, mode 0700
    static QString documentPath(const QString &fileName);
    static QString preferencesFile();
    static QString imageCache();

    // Writes data atomically (write to a temporary file, then rename) with mode 0600.
    static bool writeFileAtomically(const QString &path, const QByteArray &data);
};
