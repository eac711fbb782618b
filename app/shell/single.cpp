#include "single.h"

void single(const QStringList &, Shell *)
{
    // Every launch is its own instance until the loopback handoff is built.
}
