#include "AppDelegate.h"

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

bool AppDelegate::didFinishLaunching(const QStringList &)
{
    return true;
}
