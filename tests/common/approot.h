// The application's composition root for a test process: built at first
// use and kept to the end of the process, as the program keeps its own
// (its views and queued work may still reach it while the process ends).
#pragma once

#include "shell/application.h"

inline Application &appRoot()
{
    static Application *root = new Application;
    return *root;
}
