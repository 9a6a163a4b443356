#pragma once

#include "UI/TextField.h"

#include <QColor>
#include <QWidget>

#include <functional>

class Button;

// A search field with an optional "取消" button at its right. The owner hears of the user's steps
// through handlers: the field is about to take the keyboard focus (shouldBeginEditing, which may
// refuse it), the return key (searchButtonClicked) and the cancel button (cancelButtonClicked).
class SearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit SearchBar(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    TextField *textField() const { return m_field; }
    Button *cancelButton() const { return m_cancel; }

    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool shows, bool animated = false);

    void setBarTintColor(const QColor &color);
    void setCornerRadius(qreal radius);

    // Gives the field the keyboard focus (once it is in view), asking shouldBeginEditing first.
    bool becomeFirstResponder();
    // Takes the keyboard focus away from the field.
    void endEditing();
    bool isEditing() const;

    std::function<bool()> shouldBeginEditing;
    std::function<void()> searchButtonClicked;
    std::function<void()> cancelButtonClicked;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutParts();
    // Asks shouldBeginEditing unless editing already runs; false when refused.
    bool beginEditing();

    TextField *m_field = nullptr;
    Button *m_cancel = nullptr;
    bool m_showsCancel = false;
    bool m_editing = false; // between an accepted start of editing and its end
    bool m_dropWaitingFocus = false;
    QColor m_barTint{201, 201, 206};
    qreal m_cornerRadius = 0;
};
