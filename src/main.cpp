#include "AppDelegate.h"

#include "Foundation/DataFolder.h"
#include "Foundation/InstanceLock.h"
#include "Services/PushClient.h"
#include "UI/WebView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

namespace {
// newsclient [--data-dir DIR] --push FILE: hands a push payload to the running client and exits. It
// needs no display, so it runs before (and without) the GUI application.
int sendPush(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("newsclient"));
    const QStringList arguments = QCoreApplication::arguments();
    DataFolder::configureFromArguments(arguments);
    const int pushIndex = arguments.indexOf(QStringLiteral("--push"));
    if (pushIndex + 1 >= arguments.size()) {
        QTextStream(stderr) << "usage: newsclient [--data-dir DIR] --push FILE\n";
        return 2;
    }
    QString error;
    if (!PushClient::deliver(arguments.at(pushIndex + 1), &error)) {
        QTextStream(stderr) << "newsclient: " << error << '\n';
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--push") == 0)
            return sendPush(argc, argv);
    }

    WebView::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));
    QApplication::setApplicationVersion(QStringLiteral(NEWSCLIENT_VERSION));
    const QStringList arguments = QApplication::arguments();
    DataFolder::configureFromArguments(arguments);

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
    if (!delegate.didFinishLaunching(arguments))
        return 1;
    return QApplication::exec();
}
