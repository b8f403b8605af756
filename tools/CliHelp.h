#pragma once

// The command line of ombrelux-cli as its --help texts describe it: the
// program's own and each command's. The man page and the shell completions
// are made from these, so they cannot say anything the program does not.

#include <string>
#include <vector>

namespace ombrelux {

// One line of a Positionals, Options or Commands list.
struct TCliHelpEntry {
    std::vector<std::string> Names;  // "-o", "--output"; a positional's or a command's one name
    std::string ValueName;           // "OUT", "FIELD=TEXT"; empty for a flag or a command
    bool Required = false;
    bool Repeated = false;  // takes any number of values ("...")
    std::string Description;
};

struct TCliHelp {
    std::string Description;  // the lines above "Usage:"
    std::string Usage;        // after "Usage: "
    std::vector<TCliHelpEntry> Positionals;
    std::vector<TCliHelpEntry> Options;
    std::vector<TCliHelpEntry> Commands;
    std::vector<std::string> Footer;  // the lines after the lists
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
    std::string Version;  // the --version text
    TCliHelp Help;
    std::vector<TCliCommand> Commands;
};

// Runs the program at `path` with --help, --version and COMMAND --help for
// every command its help lists, and parses what it prints.
TCliDescription DescribeCli(const std::string& path);

// The exit statuses the footer's "Exit status:" paragraph gives for
// `command`: the clauses after the first that begin with a list of command
// names ("diff and check: ...") apply to those commands, the first clause to
// every other. Empty when the footer has no such paragraph.
std::string CommandExitStatus(const TCliDescription& cli, const std::string& command);

// The whole "Exit status:" paragraph of the footer, without that label.
std::string ExitStatusText(const TCliHelp& help);

}  // namespace ombrelux
