// The card grid of a group view: the fewest columns for which no cell is
// wider than the widest cell, cells of a fixed width-to-height ratio.
#pragma once

struct GridMetrics {
    static constexpr double maxCellWidth = 300;
    static constexpr double spacing = 0.4;

    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;

    // For the width the grid is given (side padding already taken off). A
    // width of 0 or less gives one empty column.
    static GridMetrics forWidth(double width, double cardAspect);
};
