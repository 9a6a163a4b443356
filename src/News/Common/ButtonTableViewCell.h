#pragma once

#include "UI/TableViewCell.h"

class ActivityIndicator;
class Label;

// A form row that acts as a button: a rounded RGB(40,32,73) title with white centred text on an
// RGB(239,239,244) row, without selection highlight. While loading, the title is empty and grey, a
// spinner turns over it and the row takes no taps (they do not reach the table either).
class ButtonTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit ButtonTableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    ActivityIndicator *actitity() const { return m_actitity; }
    Label *titleLabel() const { return m_titleLabel; }
    bool isLoading() const { return m_loading; }

    void startLoading();
    // Ends loading and shows the title.
    void stopLoading(const QString &title);

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ActivityIndicator *m_actitity = nullptr;
    Label *m_titleLabel = nullptr;
    bool m_loading = false;
};
