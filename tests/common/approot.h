// The application's composition root for a test process: built at first
// use and ended with the application object, as the program's own root is.
#pragma once

#include "shell/application.h"

#include <QCoreApplication>

#include <utility>

namespace testsupport {
inline Application *root = nullptr;
}

inline Application &appRoot()
{
    if (!testsupport::root) {
        testsupport::root = new Application;
        qAddPostRoutine([] { delete std::exchange(testsupport::root, nullptr); });
    }
    return *testsupport::root;
}
