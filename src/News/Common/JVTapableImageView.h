#pragma once

#include "UI/ImageView.h"

#include <functional>

class TapGestureRecognizer;

// An image view that reports taps to its handler. Without a handler a tap only writes a debug message.
class JVTapableImageView : public ImageView
{
    Q_OBJECT
public:
    using TapHandler = std::function<void(JVTapableImageView *)>;

    explicit JVTapableImageView(QWidget *parent = nullptr);

    TapHandler tapHandler() const { return m_tapHandler; }
    void setTapHandler(TapHandler handler) { m_tapHandler = std::move(handler); }

    // What a tap runs: the handler with this view.
    void tapRecognizerHandler(TapGestureRecognizer *recognizer);

private:
    TapHandler m_tapHandler;
};
