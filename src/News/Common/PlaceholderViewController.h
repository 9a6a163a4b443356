#pragma once

#include "UI/ViewController.h"

class Label;

// A plain screen that stands in for a screen not built yet: its title in the navigation bar and,
// in grey, in the middle of the view. It keeps the data it is bound with.
class PlaceholderViewController : public ViewController
{
    Q_OBJECT
public:
    explicit PlaceholderViewController(const QString &title, QObject *parent = nullptr);

    void bindData(const QVariantMap &data) override { m_data = data; }
    QVariantMap data() const { return m_data; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QVariantMap m_data;
    Label *m_label = nullptr;
};
