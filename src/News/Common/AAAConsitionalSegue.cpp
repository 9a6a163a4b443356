/*
 * Embeds the destination screen as a child of the source, its view sized to the source's view,
 * shown inside it, then told it moved.
 */
#include "AAAConsitionalSegue.h"

#include "UI/ViewController.h"

#include <QWidget>

void AAAConsitionalSegue::perform(StoryboardSegue &segue)
{
    ViewController *source = segue.sourceViewController();
    ViewController *destination = segue.destinationViewController();
    if (!destination)
        return;
    // Without a source the destination is never embedded, so it is scheduled for deletion instead.
    if (!source) {
        destination->deleteLater();
        return;
    }
    source->addChildViewController(destination);
    QWidget *container = source->view();
    QWidget *view = destination->view();
    view->setGeometry(0, 0, container->width(), container->height());
    view->setParent(container);
    view->show();
    destination->didMoveToParentViewController(source);
}
