#pragma once

// The Windows console of a console program.

#ifdef _WIN32

#include <string>

namespace ombrelux {

// How many processes share this process's console. Windows makes a console
// for a console program started without one (from Explorer), and that console
// holds the program alone: 1. Started from a prompt, it shares the prompt's:
// 2 or more. 0 without a console.
unsigned long ConsoleProcessCount();

// Waits for a key pressed on the console, whatever the standard input is;
// returns at once without a console.
void WaitForConsoleKey();

// The full name of the running program's file, in UTF-8; empty when the
// system does not tell it.
std::string ProgramFile();

}  // namespace ombrelux

#endif
