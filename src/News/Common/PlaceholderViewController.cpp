#include "PlaceholderViewController.h"

#include "UI/Label.h"

#include <QWidget>

PlaceholderViewController::PlaceholderViewController(const QString &title, QObject *parent)
    : ViewController(parent)
{
    setTitle(title);
}

void PlaceholderViewController::viewDidLoad()
{
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(246, 246, 246));
    root->setPalette(palette);
    m_label = new Label(title(), root);
    m_label->setFontSize(20, QFont::Bold);
    m_label->setTextColor(QColor(170, 170, 170));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setNumberOfLines(0);
    connect(this, &ViewController::titleChanged, m_label, [this] { m_label->setText(title()); });
    // Called once here because the label is created after any earlier layout pass; a 375-wide view
    // gives a 335-wide label, inset 20 each side.
    viewDidLayoutSubviews();
}

void PlaceholderViewController::viewDidLayoutSubviews()
{
    if (m_label)
        m_label->setGeometry(20, 0, view()->width() - 40, view()->height());
}
