#include "AppDelegate.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));
    AppDelegate delegate;
    if (!delegate.didFinishLaunching(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
