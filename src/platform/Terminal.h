#pragma once

#include <string_view>

namespace ombrelux {

// Writes `text` to the terminal the program runs in (POSIX: its controlling
// terminal, /dev/tty; Windows: its console), whatever its standard streams
// are: for a message that may not go into them. False when there is none
// or the write failed.
bool WriteToTerminal(std::string_view text);

}  // namespace ombrelux
