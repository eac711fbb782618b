// Where the process's standard output and error go on Windows. The
// executable is a window program: started from a console it writes to that
// console; started from the desktop it has none, unless a debugger is
// attached, which then gets a console of its own.
#pragma once

namespace winrunner {

// Attaches to the parent's console; when there is none and a debugger is
// present, attachOrCreateConsole(). Call first, before anything prints.
void attachConsole();

// Makes a console for the process and points standard output and error at
// it ("CONOUT$"; where that fails, descriptors 1 and 2 follow standard
// output's); the C and C++ streams then write there. When no console can be
// made, output goes nowhere and nothing else changes.
void attachOrCreateConsole();

}
