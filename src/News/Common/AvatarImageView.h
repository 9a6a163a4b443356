#pragma once

#include "UI/ImageView.h"

#include <functional>

class TapGestureRecognizer;

// A round user picture: corners rounded by half the width (a circle for a square view; kept at half
// the width as the view is resized), the picture clipped to that shape, a 2-pt RGB(230,230,230)
// border, aspect-fill content. Taps reach the handler once one is set.
class AvatarImageView : public ImageView
{
    Q_OBJECT
public:
    using TapHandler = std::function<void(AvatarImageView *)>;

    explicit AvatarImageView(QWidget *parent = nullptr);

    TapHandler tapHandler() const { return m_tapHandler; }
    // Stores the handler; the first call also starts recognising taps, later calls only replace it.
    void setTapHandler(TapHandler handler);
    // What a tap runs: the current handler, if any, with this view.
    void tapHandler(TapGestureRecognizer *recognizer);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TapHandler m_tapHandler;
    TapGestureRecognizer *m_recognizer = nullptr;
};
