// Every test application draws in the client's own font, as the reader's window does: a layout checked
// in another font (the system's default) could fit there and be cut in the client, or the other way
// round. Runs when the application object is made, before any test; a test without widgets (a core
// application) has no fonts to set.
#include "UI/Font.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {
void useClientFont()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        Font::useClientFamily();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(useClientFont)
