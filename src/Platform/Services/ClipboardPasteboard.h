#pragma once

#include "Services/Pasteboard.h"

class QMimeData;

// The pasteboard on the application's QClipboard.
class ClipboardPasteboard : public Pasteboard
{
public:
    void setString(const QString &text) override;
    // The text with the "x-kde-passwordManagerHint" entry "secret", which clipboard managers read as
    // "keep no copy".
    void setSecretString(const QString &text) override;

    static QMimeData *secretMimeData(const QString &text);
    QString string() const override;
};
