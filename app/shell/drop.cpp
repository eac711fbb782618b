#include "drop.h"

void listeners()
{
    // Drops are not taken yet.
}
