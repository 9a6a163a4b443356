#pragma once

#include "Services/Pasteboard.h"

// The pasteboard on the application's QClipboard.
class ClipboardPasteboard : public Pasteboard
{
public:
    void setString(const QString &text) override;
    QString string() const override;
};
