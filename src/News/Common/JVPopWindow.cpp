/*
 * Sets up the shared overlay with a 77/255 black dim that hides on tap.
 */
#include "JVPopWindow.h"

JVPopWindow::JVPopWindow() : OverlayWindow(QColor(0, 0, 0, 77))
{
    setTapToHide(true);
}

JVPopWindow *JVPopWindow::sharedWindow()
{
    return sharedOfKind<JVPopWindow>();
}
