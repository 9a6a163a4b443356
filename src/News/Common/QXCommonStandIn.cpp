/*
 * Opens a news item as a placeholder screen in a QXNavigationController presented from the key
 * window's top screen, registers the session's push alias, and leaves the rating prompt empty.
 */
#include "QXCommonStandIn.h"

#include "PlaceholderViewController.h"
#include "QXNavigationController.h"
#include "QXUser.h"

#include "Services/PushClient.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationItem.h"
#include "UI/Window.h"

#include <QPointer>

void QXCommonStandIn::presentNewsDetailViewControllerWithData(const QVariantMap &item)
{
    // Without a key window or a presented top screen, the item is dropped silently.
    Window *window = Window::current();
    ViewController *presenter = window ? window->topPresentedViewController() : nullptr;
    if (!presenter)
        return;
    // A title of any type other than text, such as a number, leaves the screen untitled.
    const QVariant title = item.value(QStringLiteral("title"));
    auto *screen =
        new PlaceholderViewController(title.typeId() == QMetaType::QString ? title.toString() : QString());
    // The close action holds only this weak guard, so a tap after the screen is gone does nothing.
    QPointer<PlaceholderViewController> guard = screen;
    screen->navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(QStringLiteral("关闭"), BarButtonItem::Plain, [guard] {
            if (guard)
                guard->dismissViewControllerAnimated(true);
        }));
    screen->bindData(item);
    presenter->presentViewController(new QXNavigationController(screen), true);
}

void QXCommonStandIn::addAlias()
{
    Services::push()->setAlias(QXUser::sharedInstance()->uid(), QStringLiteral("uid"));
}

// The body is empty, so a call shows and schedules nothing.
void QXCommonStandIn::showAddCommentToAppStoreAvertView() {}
