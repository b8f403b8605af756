#pragma once

// The commands of ombrelux-cli that compare, share and check tunes. Each
// returns the exit status; errors are thrown as ECliError (CliOutput.h) or
// EInputError (tune/TuneText.h).

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ombrelux {

// Compares two vehicle files record by record, by index.
int DiffCommand(const std::string& oldPath, const std::string& newPath, bool json, std::ostream& out,
                TFileSystem& files);

// The tune document of the chosen cars (all when none is named) to `out`
// (`output` empty or "-"), or to the file `output`.
int ExportCommand(const std::string& path, const std::vector<std::string>& cars, const std::string& output, bool csv,
                  std::ostream& out, TFileSystem& files);

// Applies the tune document at `tunePath` ("-": `in`) by internal name;
// `wrote` tells whether a value reached the file.
int ImportCommand(const std::string& path, const std::string& tunePath, bool backup, bool dryRun, std::istream& in,
                  std::ostream& out, std::ostream& err, TFileSystem& files, bool& wrote);

// Warnings about values the game is unlikely to take; never writes.
int CheckCommand(const std::string& path, bool json, std::ostream& out, TFileSystem& files);

}  // namespace ombrelux
