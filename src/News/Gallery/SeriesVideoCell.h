#pragma once

#include "Articles/NewsCell.h"

// One further episode of a video series under the player: the item's picture, the episode's title and
// at most two lines of its text, in the measures of the news rows (80, 90 or 95 pt high by the screen's
// width class).
class SeriesVideoCell : public NewsCell
{
    Q_OBJECT
public:
    explicit SeriesVideoCell(QWidget *parent = nullptr);

    // A series entry with "litpic" (picture), "title" and "text".
    void bindData(const QVariantMap &data) override;
};
