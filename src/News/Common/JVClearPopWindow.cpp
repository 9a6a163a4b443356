#include "JVClearPopWindow.h"

JVClearPopWindow::JVClearPopWindow() : OverlayWindow(QColor(255, 255, 255, 0))
{
    setTapToHide(true);
}

JVClearPopWindow *JVClearPopWindow::sharedWindow()
{
    return sharedOfKind<JVClearPopWindow>();
}

void JVClearPopWindow::willHide()
{
    // Reported once: a second hide without a new handler reports nothing.
    if (HideHandler handler = std::exchange(m_hideHandler, nullptr))
        handler(this);
}

void JVClearPopWindow::didHide()
{
    m_hideHandler = nullptr;
}
