/*
 * Turns taps on the image view into calls of the stored handler.
 */
#include "JVTapableImageView.h"

#include "Common/TapGestureRecognizer.h"

#include "Common/Log.h"

JVTapableImageView::JVTapableImageView(QWidget *parent) : ImageView(parent)
{
    new TapGestureRecognizer(this,
                             [this](TapGestureRecognizer *recognizer) { tapRecognizerHandler(recognizer); });
}

void JVTapableImageView::tapRecognizerHandler(TapGestureRecognizer *)
{
    if (!m_tapHandler) {
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("未绑定方法"));
        return;
    }
    // The copy keeps the running function alive if the handler replaces or clears m_tapHandler
    // during the call.
    const TapHandler handler = m_tapHandler; // the handler may replace itself
    handler(this);
}
