/*
 * Wraps QPlainTextEdit with a system font and turns focus and text changes into begin, change and
 * end signals. A flag set around setText() hides programmatic changes from didChange.
 */
#include "TextView.h"

#include "Font.h"

TextView::TextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setFont(Font::system(12));
    // textChanged fires for every edit, including setPlainText; the m_settingText flag filters
    // those out.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            emit didChange();
    });
}

void TextView::setText(const QString &text)
{
    // The flag is set only for the synchronous textChanged emitted inside setPlainText.
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

void TextView::setFontSize(int pixelSize)
{
    setFont(Font::system(pixelSize));
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // Read-only views never begin editing, and m_editing keeps repeated focus-ins from reporting
    // twice.
    if (!m_editing && !isReadOnly()) {
        m_editing = true;
        emit didBeginEditing();
    }
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (m_editing) {
        m_editing = false;
        emit didEndEditing();
    }
}
