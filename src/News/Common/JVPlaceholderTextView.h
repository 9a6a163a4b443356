#pragma once

#include "UI/TextView.h"

class Label;

// A text view that shows a grey placeholder text while it holds no text. The placeholder label sits at
// (10, 10), as wide as the view and 15 tall, in the view's font at construction.
//
// The placeholder follows the user's edits and the end of editing (not setText()). Changing the
// placeholder text while it is shown leaves the shown text as it is; the new text appears the next
// time the placeholder is put in place (after text was typed and deleted). Qt's own placeholder of
// the text edit is not used.
class JVPlaceholderTextView : public TextView
{
    Q_OBJECT
public:
    explicit JVPlaceholderTextView(QWidget *parent = nullptr);

    QString placeholderText() const { return m_placeholderText; }
    // Stores the text without changing what is shown; see updatePlaceholderText().
    void setPlaceholderText(const QString &text) { m_placeholderText = text; }
    Label *placeholderLabel() const { return m_placeholderLabel; }

    // Stores the text, then updatePlaceholder().
    void updatePlaceholderText(const QString &text);
    // Nothing while the placeholder text is empty. Without text in the view, puts the placeholder label
    // in place unless it already is; with text, hides it.
    void updatePlaceholder();
    void hidePlaceholder();

private:
    void initCommon();

    QString m_placeholderText;
    Label *m_placeholderLabel = nullptr;
};
