/*
 * Hosts card screens on a shared dimmed overlay. Each card's view is parented to the window and
 * centred on it, and the card's controller is deleted when that view is destroyed.
 */
#include "LOLWindow.h"

#include "UI/ViewController.h"

#include <QPalette>

LOLWindow::LOLWindow() : OverlayWindow(QColor(0, 0, 0, 77)) {}

LOLWindow *LOLWindow::sharedWindow()
{
    return sharedOfKind<LOLWindow>();
}

QWidget *LOLWindow::makeCardView(const QString &name, const QSize &size)
{
    auto *card = new QWidget;
    card->setObjectName(name);
    card->setFixedSize(size);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, Qt::white);
    card->setPalette(palette);
    card->setAutoFillBackground(true);
    return card;
}

void LOLWindow::showCard(ViewController *card)
{
    QWidget *view = card->view();
    // Ties the controller's lifetime to its view.
    QObject::connect(view, &QObject::destroyed, card, &QObject::deleteLater);
    show();
    view->setParent(this);
    view->adjustSize();
    // Example: in a 375x667 window the centre is (187, 333); a 300x200 view has centre (149, 99),
    // so it moves to (38, 234).
    view->move(rect().center() - view->rect().center());
    view->show();
}
