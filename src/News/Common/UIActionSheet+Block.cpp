/*
 * Wraps the ActionSheet constructor: the click block is moved into the new sheet, returned unshown
 * for the caller to show.
 */
#include "UIActionSheet+Block.h"

ActionSheet *Sheet::initWithTitle(const QString &title, ActionSheet::Completion clickBlock,
                                  const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                                  const QStringList &otherButtonTitles)
{
    return new ActionSheet(title, std::move(clickBlock), cancelButtonTitle, destructiveButtonTitle,
                           otherButtonTitles);
}
