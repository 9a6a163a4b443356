/*
 * Paints an item screen's view with the shared background colour and puts a back button in its
 * navigation bar unless a left bar item is already there. setUp() does both steps and
 * addBackButton() only the second, and each returns the new button or nullptr.
 */
#include "ItemScreenLook.h"

#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/NavigationItem.h"
#include "UI/ViewController.h"

#include <QIcon>

Button *ItemScreenLook::setUp(ViewController *vc, std::function<void()> goBack)
{
    QWidget *root = vc->view();
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, kBackground);
    root->setPalette(palette);
    // Without auto-fill, the palette's Window colour set above is not painted behind the view's
    // children.
    root->setAutoFillBackground(true);
    return addBackButton(vc, std::move(goBack));
}

Button *ItemScreenLook::addBackButton(ViewController *vc, std::function<void()> goBack)
{
    if (vc->navigationItem()->leftBarButtonItem())
        return nullptr;
    auto *back = new Button(Button::Custom);
    back->resize(30, 30);
    back->setImage(QIcon(QStringLiteral(":/comments/item_back.svg")));
    back->setObjectName(QStringLiteral("item_back"));
    back->setHandler(std::move(goBack));
    vc->navigationItem()->setLeftBarButtonItem(new BarButtonItem(back, vc));
    return back;
}
