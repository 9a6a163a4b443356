#pragma once

#include "UI/TableViewCell.h"

class TextField;

// A form row holding one text field across its content (inside the layout margins).
class InputTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit InputTableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    TextField *textField() const { return m_textField; }

protected:
    void layoutSubviews() override;

private:
    TextField *m_textField = nullptr;
};
