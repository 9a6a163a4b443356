#pragma once

#include <QObject>
#include <QString>

// The client's own plugins (the web engine, the camera): modules that keep a large library out of the
// start, loaded at their first use. A plugin is looked for next to the executable (plugins/), in the
// install layout (../lib/newsclient/plugins) and in the build tree.
namespace Plugins {
// The root object of the plugin lib<baseName>.so, loaded once and kept for the whole process; null
// (logged once, with the reason) when it cannot be found or loaded.
QObject *instance(const QString &baseName);
} // namespace Plugins
