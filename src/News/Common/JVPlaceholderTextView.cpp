/*
 * Puts a grey label over the text view while it is empty and a placeholder text is set. The label
 * is built once in initCommon(). The view's change and end-of-editing signals drive
 * updatePlaceholder(), which places and shows the label or hides it.
 */
#include "JVPlaceholderTextView.h"

#include "UI/Label.h"

namespace {
const QColor kPlaceholderColor(138, 138, 138);
constexpr int kPlaceholderInset = 10;
constexpr int kPlaceholderHeight = 15;
} // namespace

JVPlaceholderTextView::JVPlaceholderTextView(QWidget *parent) : TextView(parent)
{
    initCommon();
}

void JVPlaceholderTextView::initCommon()
{
    // A second call would connect the signals twice and create another label.
    if (m_placeholderLabel)
        return;
    connect(this, &TextView::didChange, this, &JVPlaceholderTextView::updatePlaceholder);
    connect(this, &TextView::didEndEditing, this, &JVPlaceholderTextView::updatePlaceholder);

    m_placeholderLabel = new Label(this);
    m_placeholderLabel->hide(); // not on the view until placed
    m_placeholderLabel->setNumberOfLines(0);
    m_placeholderLabel->setBackgroundColor(Qt::transparent);
    m_placeholderLabel->setTextColor(kPlaceholderColor);
    // The font is copied once, so a later font change on the view does not reach the label.
    m_placeholderLabel->setFont(font());
    m_placeholderLabel->setWordWrap(true);
    m_placeholderLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Clicks on the placeholder reach the text beneath it.
    m_placeholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    updatePlaceholder();
}

void JVPlaceholderTextView::updatePlaceholderText(const QString &text)
{
    m_placeholderText = text;
    updatePlaceholder();
}

void JVPlaceholderTextView::updatePlaceholder()
{
    // With an empty placeholder text, a label already shown stays shown.
    if (m_placeholderText.isEmpty())
        return;
    if (text().isEmpty()) {
        // Already shown: the geometry and text are not refreshed, so new text or a resized view
        // waits for the next show.
        if (!m_placeholderLabel->isHidden())
            return;
        m_placeholderLabel->setGeometry(kPlaceholderInset, kPlaceholderInset, width(), kPlaceholderHeight);
        m_placeholderLabel->setText(m_placeholderText);
        m_placeholderLabel->show();
        // Raised so it paints above the view's other children.
        m_placeholderLabel->raise();
    } else {
        hidePlaceholder();
    }
}

void JVPlaceholderTextView::hidePlaceholder()
{
    m_placeholderLabel->hide();
}
