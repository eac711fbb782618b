#pragma once

// Interrupt and termination requests end the event loop with exit status 0.
// The signal handler only writes to a pipe; the event loop does the rest.
void quitOnSignals();
