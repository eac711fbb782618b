// The single-instance check: a second launch hands its file to the running
// instance and ends.
#pragma once

#include <QStringList>

class Shell;

// Started by the entry and not awaited.
void single(const QStringList &args, Shell *shell);
