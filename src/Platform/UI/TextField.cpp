/*
 * Wraps QLineEdit with the system font at a pixel size, a password echo toggle, and a text colour
 * set through the palette.
 */
#include "TextField.h"

#include "Font.h"

TextField::TextField(QWidget *parent) : QLineEdit(parent)
{
    setFont(Font::system(17));
}

void TextField::setSecureTextEntry(bool secure)
{
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setFontSize(int pixelSize)
{
    setFont(Font::system(pixelSize));
}

void TextField::setTextColor(const QColor &color)
{
    // Only the Text role of a copied palette is changed, so the other roles keep their values.
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}
