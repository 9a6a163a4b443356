#pragma once

#include "UI/OverlayWindow.h"

#include <functional>

// The shared transparent pop-up window: a tap on it hides it, and each hide first reports to the
// hide handler, which is then dropped.
class JVClearPopWindow : public OverlayWindow
{
    Q_OBJECT
public:
    using HideHandler = std::function<void(JVClearPopWindow *window)>;

    static JVClearPopWindow *sharedWindow();

    HideHandler hideHandler() const { return m_hideHandler; }
    void setHideHandler(HideHandler handler) { m_hideHandler = std::move(handler); }

protected:
    void willHide() override;
    void didHide() override;

private:
    friend class OverlayWindow;
    JVClearPopWindow();

    HideHandler m_hideHandler;
};
