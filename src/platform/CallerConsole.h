#pragma once

#include <QStringList>

// What a start from a terminal, a script or a shortcut needs of the system: the arguments as typed, and a place
// for the answer.
namespace CallerConsole {

// The program's arguments in full Unicode: on Windows argv carries only the ANSI code page, which loses names in
// other scripts.
QStringList arguments(int argc, char** argv);

// Makes stdout and stderr reach the terminal the program was started from, where the system gives a windowed
// program none (Windows); streams already redirected to a file or a pipe are left as they are.
void attach();

} // namespace CallerConsole
