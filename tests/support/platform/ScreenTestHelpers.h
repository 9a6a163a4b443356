#pragma once

#include <QStringList>

class QWidget;

// Small reads and steps that screen tests share.
namespace ScreenTestHelpers {
// Runs the pending deleteLater() calls.
void flushDeletes();
// The texts of the HUDs on the view (spinners without text left out).
QStringList hudTexts(QWidget *view);
// Requests of the client still on their way.
int inFlight();
// The messages of the alerts on show and queued.
QStringList alertTexts();
// Lets the alerts on show and queued go (deleteLater).
void dismissAlerts();
} // namespace ScreenTestHelpers
