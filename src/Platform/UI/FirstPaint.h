#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Work that the reader's first content does not need waits until that content has painted, so that
// a start spends its time and memory on what the reader sees first (the offline copy's first write,
// the launch picture's refresh).
//
// The screen that shows the first content names the widget to watch (watch()); once that widget has
// painted, the waiting work runs on the following passes of the main loop, in the order it was
// handed over. Should no watched content paint within kLongestWaitMs of the first work handed over
// (a start without network, a screen that fails), the work runs all the same. Once open, the gate
// stays open: later work runs at once.
namespace FirstPaint {

inline constexpr qint64 kLongestWaitMs = 3000;

// Runs work once the first content has painted (at once when it already has). Work whose context
// is destroyed before then is dropped; work without a context always runs.
void whenPainted(QObject *context, std::function<void()> work);
// The first content: the gate opens once this widget has painted (no effect once open).
void watch(QWidget *widget);
// Opens the gate now: what waits runs on the following passes of the main loop.
void open();
bool isOpen();
// Closes the gate again and drops the waiting work (tests).
void resetForTesting();

} // namespace FirstPaint
