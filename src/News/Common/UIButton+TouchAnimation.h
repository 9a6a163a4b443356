#pragma once

class Button;

// A short bounce of a button.
namespace Bounce {
// Scales the button's drawing about its centre over 0.5 s: 1.0, 0.9, 1.1 and back to 1 at 0, 0.15,
// 0.3 and 0.5 s (linear, linear, then easing out). A second call restarts the bounce. The scale is
// drawn by a graphics effect on the button ("scale" property), removed again at the end; a button that
// carries another graphics effect is left as it is.
void showTouchAnimation(Button *button);
} // namespace Bounce
