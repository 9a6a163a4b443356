#pragma once

#include <QPlainTextEdit>

// A multi-line plain text input. It reports the start of editing (it takes the focus), every change
// the user makes, and the end of editing (it loses the focus); setText() reports no change.
class TextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    void setFontSize(int pixelSize);
    bool isEditing() const { return m_editing; }

signals:
    void didBeginEditing();
    void didChange();
    void didEndEditing();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_settingText = false;
    bool m_editing = false;
};
