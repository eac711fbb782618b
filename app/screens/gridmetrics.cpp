#include "gridmetrics.h"

#include <algorithm>
#include <cmath>

GridMetrics GridMetrics::forWidth(double width, double cardAspect)
{
    GridMetrics m;
    if (!(width > 0) || !(cardAspect > 0))
        return m;
    // n cells and n - 1 gaps fill the width: the cell is (width - (n - 1)
    // spacing) / n, at most maxCellWidth exactly when n >= (width + spacing)
    // / (maxCellWidth + spacing). The small allowance keeps a width that
    // fits exactly from asking for one column more through rounding.
    const double exact = (width + spacing) / (maxCellWidth + spacing);
    m.columns = std::max(1, int(std::ceil(exact - 1e-9)));
    m.cellWidth = (width - (m.columns - 1) * spacing) / m.columns;
    m.cellHeight = m.cellWidth / cardAspect;
    return m;
}
