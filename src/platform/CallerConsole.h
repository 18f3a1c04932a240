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

enum class Stream { Output, Error };

// Writes `text` as one or more whole lines to the caller's standard output or error. On Windows a console is
// given UTF-16, which it shows whatever its code page, and a pipe or a file UTF-8 with CR LF line ends: the ANSI
// code page would turn names in other scripts into question marks. Nothing is written where there is no stream.
void write(Stream stream, const QString& text);

} // namespace CallerConsole
