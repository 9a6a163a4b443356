#pragma once

#include <QLineEdit>

// A one-line text input with a placeholder and optional secure (hidden) entry; font in pixels.
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextField(QWidget *parent = nullptr);

    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }
    void setSecureTextEntry(bool secure);
    void setFontSize(int pixelSize);
    void setTextColor(const QColor &color);
};
