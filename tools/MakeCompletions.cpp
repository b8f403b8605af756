// Makes the shell completions of ombrelux-cli at build time, so that they
// offer what the program takes:
//
//   ombrelux-make-completions TEMPLATES OUT_DIR
//       fills the templates ombrelux-cli.bash.in, ombrelux-cli.zsh.in and
//       ombrelux-cli.fish.in of the folder TEMPLATES (tools/completions) and
//       writes ombrelux-cli.bash, _ombrelux-cli and ombrelux-cli.fish to
//       OUT_DIR. The commands, their options and positionals are read from
//       the CLI11 application the program parses with, what each argument
//       completes with as it is declared there (cli/CliCompletion.h), the
//       field names from the catalogue. A car completes from the names the
//       program itself lists in the vehicle file typed before it, at the time
//       of completion.
//
// Our own code, as no tool of Debian's makes completions of a CLI11 program
// that also offer its field and car names; help2man makes the manual pages
// (doc/CMakeLists.txt).

#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliCommands.h"
#include "data/FieldCatalogue.h"

namespace {

using namespace ombrelux;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("unable to read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) throw std::runtime_error("unable to write " + path);
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

std::string SingleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> FieldNames(const std::string& suffix = "") {
    std::vector<std::string> names;
    for (int field = 0; field < FieldCount; ++field) names.push_back(std::string(FieldName(field)) + suffix);
    return names;
}

// ---- the command line, as the program's application defines it ----

// An option or a positional that --help lists.
struct TArgument {
    std::vector<std::string> Names;  // "-o", "--output"; a positional's one name
    std::string ValueName;           // "OUT", "FIELD=TEXT"; empty for a flag
    bool Repeated = false;           // takes any number of values
    std::string Description;
    TCompletion Completion = TCompletion::None;
};

struct TCommand {
    std::string Name;
    std::string Description;
    std::vector<TArgument> Options;
    std::vector<TArgument> Positionals;
    int FilePlace = -1;  // the place, from 0, of the first file, which a car completes from
};

struct TCli {
    std::string Program;
    std::vector<TArgument> Options;
    std::vector<TCommand> Commands;
    std::string CarNames;  // the arguments after which the program prints the car names of the file that follows
};

TArgument ArgumentOf(CLI::Option& option) {
    TArgument argument;
    if (option.nonpositional()) {
        for (const auto& name : option.get_snames()) argument.Names.push_back("-" + name);
        for (const auto& name : option.get_lnames()) argument.Names.push_back("--" + name);
    } else {
        argument.Names.push_back(option.get_name(true));
    }
    if (option.get_type_size() != 0) argument.ValueName = option.get_type_name();
    argument.Repeated = option.get_expected_max() == CLI::detail::expected_max_vector_size;
    argument.Description = option.get_description();
    argument.Completion = CompletionOf(option);
    return argument;
}

// The options (`positional` false) or positionals of `app` that its help
// lists: those of a group, in the order they were added.
std::vector<TArgument> ArgumentsOf(CLI::App& app, bool positional) {
    std::vector<TArgument> arguments;
    const auto options = app.get_options([positional](const CLI::Option* option) {
        return !option->get_group().empty() && (positional ? option->get_positional() : option->nonpositional());
    });
    for (CLI::Option* option : options) arguments.push_back(ArgumentOf(*option));
    return arguments;
}

TCommand CommandOf(CLI::App& app) {
    TCommand command{app.get_name(), app.get_description(), ArgumentsOf(app, false), ArgumentsOf(app, true)};
    for (std::size_t p = 0; p < command.Positionals.size(); ++p) {
        const TCompletion completion = command.Positionals[p].Completion;
        if (completion == TCompletion::File && command.FilePlace < 0) command.FilePlace = static_cast<int>(p);
        if (completion == TCompletion::Car && command.FilePlace < 0)
            throw std::runtime_error(command.Name + ": " + command.Positionals[p].Names.front() +
                                     " is a car, but no file comes before it");
    }
    return command;
}

TCli ReadCli() {
    std::istringstream in;
    std::ostringstream out;
    TCliRun run{in, out, out, SystemFileSystem(), {}, false, CliSuccess};
    const std::unique_ptr<CLI::App> app = MakeCliApp(run);
    TCli cli{app->get_name(), ArgumentsOf(*app, false), {}, {}};
    for (CLI::App* command : app->get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); }))
        cli.Commands.push_back(CommandOf(*command));
    // The car names come from "list --names FILE"; get_* throws when either is gone.
    app->get_subcommand("list")->get_option("--names");
    cli.CarNames = "list --names --";
    return cli;
}

std::vector<std::string> NamesOf(const std::vector<TArgument>& arguments, bool valuedOnly = false) {
    std::vector<std::string> names;
    for (const auto& argument : arguments)
        if (!valuedOnly || !argument.ValueName.empty())
            names.insert(names.end(), argument.Names.begin(), argument.Names.end());
    return names;
}

// ---- the templates ----

using TValues = std::vector<std::pair<std::string, std::string>>;

// The template with each @NAME@ replaced by its value. Every name given must
// be there, and no other.
std::string Fill(const std::string& path, const TValues& values) {
    std::string text = ReadFile(path);
    std::set<std::string> names;
    for (const auto& [name, value] : values) names.insert(name);
    const std::regex mark("@([A-Z_]+)@");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), mark); match != std::sregex_iterator(); ++match)
        if (names.count((*match)[1]) == 0) throw std::runtime_error(path + ": no value for " + match->str());
    for (const auto& [name, value] : values) {
        const std::string placeholder = "@" + name + "@";
        auto at = text.find(placeholder);
        if (at == std::string::npos) throw std::runtime_error(path + " has no " + placeholder);
        for (; at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

// ---- bash ----

const char* BashKind(TCompletion completion) {
    switch (completion) {
    case TCompletion::File: return "file";
    case TCompletion::Field: return "field";
    case TCompletion::Car: return "car";
    case TCompletion::None: break;
    }
    return "none";
}

// Each command's branch of the case: its options, those that take a value
// and what that completes with, each positional's completion.
std::string BashCommands(const TCli& cli) {
    std::vector<std::string> branches;
    for (const auto& command : cli.Commands) {
        std::string value = "none";
        for (const auto& option : command.Options)
            if (!option.ValueName.empty()) value = BashKind(option.Completion);
        std::vector<std::string> kinds;
        for (const auto& positional : command.Positionals) kinds.push_back(BashKind(positional.Completion));
        const bool repeated = !command.Positionals.empty() && command.Positionals.back().Repeated;
        const bool cars = std::find(kinds.begin(), kinds.end(), "car") != kinds.end();
        std::string branch = "    " + command.Name + ")\n";
        branch += "        options=" + SingleQuoted(Join(NamesOf(command.Options), " ")) +
                  " valued=" + SingleQuoted(Join(NamesOf(command.Options, true), " ")) + " value=" + value + "\n";
        branch += "        kinds=(" + Join(kinds, " ") + ")" + (repeated ? " repeat=1" : "") +
                  (cars ? " file_at=" + std::to_string(command.FilePlace) : "") + "\n        ;;";
        branches.push_back(branch);
    }
    return Join(branches, "\n");
}

std::string BashCompletion(const TCli& cli, const std::string& path) {
    std::vector<std::string> words;
    for (const auto& command : cli.Commands) words.push_back(command.Name);
    for (const auto& name : NamesOf(cli.Options)) words.push_back(name);
    return Fill(path, {{"PROGRAM", cli.Program},
                       {"FIELDS", SingleQuoted(Join(FieldNames(), " "))},
                       {"WORDS", SingleQuoted(Join(words, " "))},
                       {"COMMANDS", BashCommands(cli)},
                       {"CAR_NAMES", cli.CarNames}});
}

// ---- zsh ----

// Text inside a zsh _arguments description: [, ] and : escaped.
std::string ZshDescription(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The action of an _arguments word; `carPlace` is the place, from 1, of the
// file a car completes from. A leading space: _arguments runs the action as
// it is, without compadd options.
std::string ZshAction(TCompletion completion, int carPlace = 0) {
    switch (completion) {
    case TCompletion::File: return "_files";
    case TCompletion::Field: return "_ombrelux-cli_fields";
    case TCompletion::Car: return " _ombrelux-cli_cars " + std::to_string(carPlace);
    case TCompletion::None: break;
    }
    return "( )";
}

std::vector<std::string> ZshOptionWords(const std::vector<TArgument>& options) {
    std::vector<std::string> words;
    for (const auto& option : options) {
        std::string text = "[" + ZshDescription(option.Description) + "]";
        if (!option.ValueName.empty())
            text += ":" + ZshDescription(option.ValueName) + ":" + ZshAction(option.Completion);
        if (option.Names.size() > 1)
            words.push_back(SingleQuoted("(" + Join(option.Names, " ") + ")") + "{" + Join(option.Names, ",") + "}" +
                            SingleQuoted(text));
        else
            words.push_back(SingleQuoted(option.Names.front() + text));
    }
    return words;
}

// Each command's branch of the case: _arguments with its options and positionals.
std::string ZshArguments(const TCli& cli) {
    std::vector<std::string> branches;
    for (const auto& command : cli.Commands) {
        std::vector<std::string> words = ZshOptionWords(command.Options);
        for (const auto& positional : command.Positionals)
            words.push_back(SingleQuoted(std::string(positional.Repeated ? "*" : "") + ":" +
                                         ZshDescription(positional.Names.front()) + ":" +
                                         ZshAction(positional.Completion, command.FilePlace + 1)));
        std::string branch = "        " + command.Name + ")\n            _arguments";
        for (const auto& word : words) branch += " \\\n                " + word;
        branches.push_back(branch + "\n            ;;");
    }
    return Join(branches, "\n");
}

std::string ZshCompletion(const TCli& cli, const std::string& path) {
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands)
        commands.push_back("        " + SingleQuoted(command.Name + ":" + command.Description));
    std::vector<std::string> options;
    for (const auto& word : ZshOptionWords(cli.Options)) options.push_back("        " + word + " \\");
    return Fill(path, {{"PROGRAM", cli.Program},
                       {"FIELDS", Join(FieldNames(), " ")},
                       {"CAR_NAMES", cli.CarNames},
                       {"COMMANDS", Join(commands, "\n")},
                       {"OPTIONS", Join(options, "\n")},
                       {"ARGUMENTS", ZshArguments(cli)}});
}

// ---- fish ----

// The complete lines: the program's options and commands, then each
// command's options and, by their place, its positionals.
std::string FishCompletions(const TCli& cli) {
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands) commands.push_back(command.Name);
    const std::string start = "complete -c " + cli.Program + " -n ";
    std::vector<std::string> lines;
    auto option = [&](const std::string& condition, const TArgument& argument) {
        std::string line = start + condition;
        for (const auto& name : argument.Names)
            line += name.rfind("--", 0) == 0 ? " -l " + name.substr(2) : " -s " + name.substr(1);
        if (!argument.ValueName.empty()) line += argument.Completion == TCompletion::File ? " -r -F" : " -r";
        lines.push_back(line + " -d " + SingleQuoted(argument.Description));
    };
    const std::string noCommand = SingleQuoted("not __fish_seen_subcommand_from " + Join(commands, " "));
    for (const auto& argument : cli.Options) option(noCommand, argument);
    for (const auto& command : cli.Commands)
        lines.push_back(start + noCommand + " -a " + command.Name + " -d " + SingleQuoted(command.Description));
    for (const auto& command : cli.Commands) {
        const std::string seen = "__fish_seen_subcommand_from " + command.Name;
        for (const auto& argument : command.Options) option(SingleQuoted(seen), argument);
        const std::string valued = Join(NamesOf(command.Options, true), " ");
        const std::string arguments = valued.empty() ? "" : " " + valued;
        for (std::size_t p = 0; p < command.Positionals.size(); ++p) {
            const TArgument& positional = command.Positionals[p];
            if (positional.Completion == TCompletion::None) continue;
            const bool repeated = positional.Repeated && p + 1 == command.Positionals.size();
            const std::string place = "test (count (__ombrelux_cli_positionals" + arguments + ")) " +
                                      (repeated ? "-ge " : "-eq ") + std::to_string(p);
            std::string line = start + SingleQuoted(seen + "; and " + place);
            if (positional.Completion == TCompletion::File)
                line += " -F";
            else if (positional.Completion == TCompletion::Car)
                line += " -a " +
                        SingleQuoted("(__ombrelux_cli_cars " + std::to_string(command.FilePlace + 1) + arguments + ")");
            else
                line += " -a " + SingleQuoted(Join(FieldNames("="), " "));
            lines.push_back(line);
        }
    }
    return Join(lines, "\n");
}

std::string FishCompletion(const TCli& cli, const std::string& path) {
    return Fill(path, {{"PROGRAM", cli.Program}, {"CAR_NAMES", cli.CarNames}, {"COMPLETIONS", FishCompletions(cli)}});
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::cerr << "usage: ombrelux-make-completions TEMPLATES OUT_DIR\n";
        return 1;
    }
    const TCli cli = ReadCli();
    const std::string templates = args[0] + "/" + cli.Program;
    const std::string& directory = args[1];
    WriteFile(directory + "/" + cli.Program + ".bash", BashCompletion(cli, templates + ".bash.in"));
    WriteFile(directory + "/_" + cli.Program, ZshCompletion(cli, templates + ".zsh.in"));
    WriteFile(directory + "/" + cli.Program + ".fish", FishCompletion(cli, templates + ".fish.in"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "ombrelux-make-completions: " << error.what() << '\n';
        return 1;
    }
}
