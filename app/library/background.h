// Work that nobody waits for: started after the current event, its failure
// is printed on standard error and changes nothing on screen.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// Runs `work` as a separate task right after the current event.
void runInBackground(QString what, std::function<QCoro::Task<>()> work);

// Starts `task` now and leaves it; its failure is printed on standard error.
void leave(QString what, QCoro::Task<> task);
