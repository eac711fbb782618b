/*
 * Desktop means wide enough and not foldable; a hinge without height never reaches the division.
 */
#include "adaptive.h"

namespace adaptive {

bool isDisplayFoldable(const QRectF &hinge)
{
    return hinge.height() > 0 && hinge.width() / hinge.height() < 1.0;
}

bool isDisplayDesktop(double windowWidth, const QRectF &hinge)
{
    return !isDisplayFoldable(hinge) && windowWidth >= desktopBreakpoint;
}

}
