#include "LOLWindow.h"

LOLWindow::LOLWindow() : OverlayWindow(QColor(0, 0, 0, 77)) {}

LOLWindow *LOLWindow::sharedWindow()
{
    return sharedOfKind<LOLWindow>();
}
