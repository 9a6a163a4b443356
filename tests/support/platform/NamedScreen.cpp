/*
 * Registers a factory per identifier that builds a fresh NamedScreen named after that identifier.
 */
#include "NamedScreen.h"

#include "UI/Storyboard.h"

void NamedScreen::registerAll(const QString &storyboard, const QStringList &identifiers)
{
    for (const QString &identifier : identifiers)
        Storyboard::registerScreen(storyboard, identifier,
                                   [identifier] { return new NamedScreen(identifier); });
}
