#pragma once

#include <QObject>

// Assembles the client: the window, its root screen and the launch sequence.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    bool didFinishLaunching(const QStringList &arguments);
};
