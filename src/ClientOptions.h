#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The client's command line, read before any window or display is needed:
//   newsclient [--data-dir DIR] [--window-size WxH] [--exchange-key-file PATH]
//   newsclient [--data-dir DIR] --push FILE
//   newsclient --help | --version
// Options take their value as "--option value" or "--option=value". The options every Qt application
// takes ("-platform offscreen", "-display :1", "-style fusion", ...) are accepted and left to Qt; an
// option with one dash is one option ("-colour" is unknown as a whole).
struct ClientOptions
{
    QString dataDir;         // empty: NEWSCLIENT_DATA_DIR, else the desktop's data folder
    QSize windowSize;        // invalid: the largest phone size that fits the screen
    QString exchangeKeyFile; // empty: the build's exchange key
    QString pushFile;        // set: hand this payload to the running client and end

    // What the command line asks for: run the client, or end at once with exitCode after writing
    // output (to standard output for --help and --version, to standard error for a fault).
    struct Parsed
    {
        bool run = true;
        int exitCode = 0;
        QString output;
        bool toStandardError = false;
    };
    // Reads the arguments (the program name first). An unknown option, a missing or bad value or a
    // stray argument ends with the fault, the usage and exit code 2.
    static Parsed parse(const QStringList &arguments, ClientOptions &options);
    static QString usage();
};
