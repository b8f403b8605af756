#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ombrelux {

// Exit statuses of ombrelux-cli. A failure is 2 in every command, so that
// the 1 of diff and check always means what they found.
inline constexpr int CliSuccess = 0;
inline constexpr int CliFindings = 1;    // diff: the files differ; check: there are warnings
inline constexpr int CliUsageError = 2;  // the command line itself: command, option, argument count, FIELD=TEXT form
inline constexpr int CliInputError = 2;  // the file, a car, a field name or a value
// A write cut short by Ctrl+C, between two cars; as a shell gives a program
// that SIGINT ended, 128 + 2.
inline constexpr int CliInterrupted = 130;

// Runs ombrelux-cli on `args` (the arguments after the program name): a tune
// given as "-" is read from `in`, the results go to `out`, every error as one
// line to `err`; every file is reached through `files`. Numbers are written
// with "." whatever the locale of either stream. Returns the exit status.
int RunCli(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err,
           TFileSystem& files = SystemFileSystem());
// The same with an empty standard input.
int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace ombrelux
