// Files dropped onto the main window.
#pragma once

// Installs the window-wide drop handling.
void listeners();
