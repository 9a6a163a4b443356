#pragma once

#include <QColor>

// The fixed palette of the interface kit.
namespace CustomColors {
QColor customGrayColor();   // RGB(84,84,84)
QColor customRedColor();    // RGB(231,76,60)
QColor customYellowColor(); // RGB(241,196,15)
QColor customGreenColor();  // RGB(46,204,113)
QColor customBlueColor();   // RGB(52,152,219)
// (r/255, g/255, b/255), opaque; values above 255 count as 255.
QColor colorWithRed(unsigned red, unsigned green, unsigned blue);
// One of the five colours, drawn uniformly, never the colour of the previous draw in this run.
QColor randomCustomColor();
} // namespace CustomColors
