#pragma once

#include "UI/ActionSheet.h"

#include <QString>
#include <QStringList>

// Action sheets that report the tapped button to a function.
namespace Sheet {
// A new sheet, not yet shown (call show(); it deletes itself once answered). Indexes: the cancel button
// (when given) 0, the destructive button (when given) next, then the other titles in order; so with a
// cancel and no destructive title the other titles count from 1. The block hears the index of the
// tapped button; it may be empty.
ActionSheet *initWithTitle(const QString &title, ActionSheet::Completion clickBlock,
                           const QString &cancelButtonTitle, const QString &destructiveButtonTitle,
                           const QStringList &otherButtonTitles = {});
} // namespace Sheet
