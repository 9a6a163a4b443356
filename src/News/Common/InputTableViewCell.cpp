/*
 * Gives a form row one frameless text field laid out between the left and right layout margins,
 * over the content's full height.
 */
#include "InputTableViewCell.h"

#include "UI/TextField.h"

InputTableViewCell::InputTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    m_textField = new TextField(contentView());
    m_textField->setFrame(false); // the row itself is the field's box
}

void InputTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const EdgeInsets margins = layoutMargins();
    const QRect area = contentView()->rect();
    // Margins of 16 each on a 320-wide content view give the field x 16 and width 288.
    m_textField->setGeometry(int(margins.left), 0, area.width() - int(margins.left + margins.right),
                             area.height());
}
