#include "AppDelegate.h"
#include "ClientOptions.h"

#include "Foundation/DataFolder.h"
#include "Foundation/InstanceLock.h"
#include "Services/PushClient.h"
#include "UI/WebView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

namespace {
// newsclient [--data-dir DIR] --push FILE: hands a push payload to the running client and exits. It
// needs no display, so it runs without the GUI application.
int sendPush(int argc, char *argv[], const ClientOptions &options)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("newsclient"));
    QString error;
    if (!PushClient::deliver(options.pushFile, &error)) {
        QTextStream(stderr) << "newsclient: " << error << '\n';
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // The command line is read first: --help, --version and a wrong option need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ClientOptions options;
    const ClientOptions::Parsed parsed = ClientOptions::parse(arguments, options);
    if (!parsed.run) {
        QTextStream(parsed.toStandardError ? stderr : stdout) << parsed.output;
        return parsed.exitCode;
    }
    DataFolder::configure(options.dataDir);
    if (!options.pushFile.isEmpty())
        return sendPush(argc, argv, options);

    WebView::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));
    QApplication::setApplicationVersion(QStringLiteral(NEWSCLIENT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(NEWSCLIENT_APP_ID));

    // A data folder another user owns or can write is never used: files and the push channel in it
    // would be theirs to replace or to listen on.
    if (const QString problem = DataFolder::prepareRoot(); !problem.isEmpty()) {
        QTextStream(stderr) << "newsclient: the data folder " << DataFolder::rootPath()
                            << " cannot be used: " << problem << '\n';
        return 1;
    }

    // One client per data folder: a second start hands its arguments to the running client, which
    // raises its window, and ends.
    InstanceLock lock;
    switch (lock.acquire()) {
    case InstanceLock::Result::Acquired:
        DataFolder::removeStaleTemporaryFiles();
        break;
    case InstanceLock::Result::HeldByAnother: {
        QString error;
        if (PushClient::activateRunningClient(arguments.mid(1), &error))
            return 0;
        QTextStream(stderr) << "newsclient: another client runs on this data folder (" << error << ")\n";
        return 1;
    }
    case InstanceLock::Result::Unavailable:
        QTextStream(stderr) << "newsclient: the data folder cannot be used: " << DataFolder::rootPath()
                            << '\n';
        break;
    }

    AppDelegate delegate;
    if (!delegate.didFinishLaunching(options))
        return 1;
    return QApplication::exec();
}
