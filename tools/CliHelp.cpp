/*
 * Turns the help output of a command-line program into structures that the completion writers can
 * walk. DescribeCli runs the program for its own help, then once more for each command found
 * there. ParseCliHelp reads a text from top to bottom: description, usage, then lists, whose entry
 * lines ParseEntry splits. Layout tells the parts apart, so a change of indentation or spacing in
 * the help changes the result.
 */
#include "tools/CliHelp.h"
#include "tools/DocText.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace ombrelux {

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Joins the lines of a paragraph with a space.
void AppendWords(std::string& text, const std::string& words) {
    if (!text.empty()) text += ' ';
    text += words;
}

// A line of spaces only counts its full length, so substr(Indent(line)) gives an empty text.
std::size_t Indent(const std::string& line) {
    const auto first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

// "  -o,--output OUT            write ...": the names and their value
// descriptions, then, after a gap of two spaces or on the lines below, the
// description.
TCliHelpEntry ParseEntry(const std::string& line) {
    TCliHelpEntry entry;
    const std::string content = line.substr(Indent(line));
    // Single spaces part the names from the value; the first double space ends them. Without one
    // the whole line is names, and ParseCliHelp appends the description from the lines below.
    const auto gap = content.find("  ");
    std::istringstream names(content.substr(0, gap));
    std::string token;
    names >> token;
    entry.Names = Split(token, ',');
    while (names >> token) {
        // The mark of an argument that must be given; completion needs none.
        if (token == "REQUIRED") continue;
        if (token == "...")
            entry.Repeated = true;
        else if (entry.ValueName.empty())
            entry.ValueName = token;
    }
    if (gap != std::string::npos) entry.Description = Trim(content.substr(gap));
    return entry;
}

// Standard error joins the output so that the exception can show why the program failed. The path
// is quoted for the shell, but the arguments reach it as they are.
std::string RunProgram(const std::string& path, const std::string& arguments) {
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command = quoted + " " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("unable to run " + path);
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) output.append(buffer.data(), n);
    // release() keeps the unique_ptr from closing the stream a second time; pclose gives the exit
    // status, checked once the output is read to its end.
    if (pclose(pipe.release()) != 0) throw std::runtime_error(path + " " + arguments + " failed:\n" + output);
    return output;
}

}  // namespace

TCliHelp ParseCliHelp(const std::string& text) {
    TCliHelp help;
    const auto lines = Lines(text);
    std::size_t i = 0;
    for (; i < lines.size() && !StartsWith(lines[i], "Usage:"); ++i)
        AppendWords(help.Description, Trim(lines[i]));
    if (i == lines.size()) throw std::runtime_error("the help text has no Usage line");
    help.Usage = Trim(lines[i].substr(6));
    ++i;

    for (;;) {
        while (i < lines.size() && Trim(lines[i]).empty()) ++i;
        // An unindented line ending in a colon with an indented line right below it opens a list;
        // the first block of another shape ends the parse.
        const bool list = i + 1 < lines.size() && Indent(lines[i]) == 0 && lines[i].back() == ':' &&
                          Indent(lines[i + 1]) > 0 && !Trim(lines[i + 1]).empty();
        if (!list) break;
        const std::string label = lines[i].substr(0, lines[i].size() - 1);
        ++i;
        std::size_t entryIndent = Indent(lines[i]);
        std::vector<TCliHelpEntry>* entries = nullptr;
        for (; i < lines.size() && !Trim(lines[i]).empty() && Indent(lines[i]) >= entryIndent; ++i) {
            // Deeper than the list's first line means a wrapped description, which belongs to the
            // entry stored last.
            if (Indent(lines[i]) > entryIndent && entries != nullptr) {
                AppendWords(entries->back().Description, Trim(lines[i]));
                continue;
            }
            TCliHelpEntry entry = ParseEntry(lines[i]);
            if (entry.Names.empty()) continue;
            // The label decides for positionals only; a leading dash tells options from commands,
            // whatever title their group has.
            if (label == "Positionals")
                entries = &help.Positionals;
            else if (StartsWith(entry.Names.front(), "-"))
                entries = &help.Options;
            else
                entries = &help.Commands;
            entries->push_back(std::move(entry));
        }
    }
    return help;
}

TCliDescription DescribeCli(const std::string& path) {
    TCliDescription cli;
    cli.Help = ParseCliHelp(RunProgram(path, "--help"));
    // The first word of the usage, not the path: "ombrelux-cli [OPTIONS]" gives "ombrelux-cli".
    cli.Program = cli.Help.Usage.substr(0, cli.Help.Usage.find(' '));
    for (const auto& entry : cli.Help.Commands) {
        const std::string& name = entry.Names.front();
        cli.Commands.push_back({name, ParseCliHelp(RunProgram(path, name + " --help"))});
    }
    return cli;
}

}  // namespace ombrelux
