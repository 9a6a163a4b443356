#pragma once

#include <QMetaType>

#include <compare>

// The position of a row (tables) or item (collections): its section and its index in that section.
struct IndexPath
{
    int section = 0;
    int row = 0;

    int item() const { return row; }

    friend auto operator<=>(const IndexPath &, const IndexPath &) = default;
    friend bool operator==(const IndexPath &, const IndexPath &) = default;
};

Q_DECLARE_METATYPE(IndexPath)
