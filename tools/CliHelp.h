#pragma once

// The command line of ombrelux-cli as its --help texts describe it: the
// program's own and each command's. The shell completions are made from
// these, so they cannot offer anything the program does not take.

#include <string>
#include <vector>

namespace ombrelux {

// One line of a Positionals, Options or Commands list.
struct TCliHelpEntry {
    std::vector<std::string> Names;  // "-o", "--output"; a positional's or a command's one name
    std::string ValueName;           // "OUT", "FIELD=TEXT"; empty for a flag or a command
    bool Repeated = false;  // takes any number of values ("...")
    std::string Description;
};

struct TCliHelp {
    std::string Description;  // the lines above "Usage:"
    std::string Usage;        // after "Usage: "
    std::vector<TCliHelpEntry> Positionals;
    std::vector<TCliHelpEntry> Options;
    std::vector<TCliHelpEntry> Commands;
};

// Parses a --help text in the layout of CLI11's formatter. Throws
// std::runtime_error when the text has no "Usage:" line.
TCliHelp ParseCliHelp(const std::string& text);

struct TCliCommand {
    std::string Name;
    TCliHelp Help;
};

struct TCliDescription {
    std::string Program;  // the file name the program is run by
    TCliHelp Help;
    std::vector<TCliCommand> Commands;
};

// Runs the program at `path` with --help and COMMAND --help for every
// command its help lists, and parses what it prints.
TCliDescription DescribeCli(const std::string& path);

}  // namespace ombrelux
