#include "AppDelegate.h"

#include "Foundation/DataFolder.h"
#include "Services/PushClient.h"
#include "UI/WebView.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));
    QApplication::setApplicationVersion(QStringLiteral(NEWSCLIENT_VERSION));
    const QStringList arguments = QApplication::arguments();
    DataFolder::configureFromArguments(arguments);

    // newsclient --push FILE: hands a push payload to the running client and exits.
    const int pushIndex = arguments.indexOf(QStringLiteral("--push"));
    if (pushIndex >= 0) {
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

    AppDelegate delegate;
    if (!delegate.didFinishLaunching(arguments))
        return 1;
    return QApplication::exec();
}
