#pragma once
// The program's start: the splash window, the forms made once in their
// fixed order (the main window first), the event loop, and the forms freed
// at exit.

// Registers every window, form and background run the program has: each
// layer's list, then the shell's own. A new layer's registration joins here
// with one line.
void RegisterWindows();

// Runs the program in the QApplication that exists; returns its exit code.
int RunPelmora();
