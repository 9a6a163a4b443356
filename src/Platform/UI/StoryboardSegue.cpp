/*
 * Holds one run of a segue and the two stock performers. Because the run keeps its screens through
 * QPointer, each performer acts only while both screens still exist.
 */
#include "StoryboardSegue.h"

#include "NavigationController.h"
#include "ViewController.h"

StoryboardSegue::StoryboardSegue(const QString &identifier, ViewController *source,
                                 ViewController *destination)
    : m_identifier(identifier), m_source(source), m_destination(destination)
{}

StoryboardSegue::Performer StoryboardSegue::push()
{
    return [](StoryboardSegue &segue) {
        ViewController *source = segue.sourceViewController();
        ViewController *destination = segue.destinationViewController();
        if (!source || !destination)
            return;
        // A source that is itself a navigation controller pushes onto its own stack. Otherwise the
        // source's enclosing navigation controller is used, and a source with none presents the
        // destination instead.
        if (NavigationController *navigation = qobject_cast<NavigationController *>(source)
                                                   ? qobject_cast<NavigationController *>(source)
                                                   : source->navigationController())
            navigation->pushViewController(destination, true);
        else
            source->presentViewController(destination, true);
    };
}

StoryboardSegue::Performer StoryboardSegue::present()
{
    return [](StoryboardSegue &segue) {
        if (segue.sourceViewController() && segue.destinationViewController())
            segue.sourceViewController()->presentViewController(segue.destinationViewController(), true);
    };
}
