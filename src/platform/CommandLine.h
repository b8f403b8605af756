#pragma once

#include <string>
#include <vector>

namespace ombrelux {

// The arguments after the program's name, in UTF-8. On Windows they are
// read from the wide command line: `argv` there holds them in the ANSI code
// page, which has no room for most names ("Řidič").
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The standard input, output and errors pass bytes as they are, as on Linux:
// on Windows no CR is put before each LF and a Ctrl-Z byte ends no input,
// and a console shows the output's UTF-8.
void UseBinaryStandardStreams();

}  // namespace ombrelux
