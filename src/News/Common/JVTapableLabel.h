#pragma once

#include "UI/Label.h"

#include <functional>

class TapGestureRecognizer;

// A label that reports taps to its handler. Without a handler a tap only writes a debug message.
class JVTapableLabel : public Label
{
    Q_OBJECT
public:
    using TapHandler = std::function<void(JVTapableLabel *)>;

    explicit JVTapableLabel(QWidget *parent = nullptr);

    TapHandler tapHandler() const { return m_tapHandler; }
    void setTapHandler(TapHandler handler) { m_tapHandler = std::move(handler); }

    // What a tap runs: the handler with this label.
    void tapRecognizerHandler(TapGestureRecognizer *recognizer);

private:
    TapHandler m_tapHandler;
};
