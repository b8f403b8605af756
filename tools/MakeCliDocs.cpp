// Makes the shell completions of ombrelux-cli at build time, so that they
// offer what the program takes:
//
//   ombrelux-make-docs CLI OUT_DIR
//       the completions for bash (ombrelux-cli.bash), zsh (_ombrelux-cli)
//       and fish (ombrelux-cli.fish) from the --help texts of the program
//       CLI and the field catalogue.
//
// Our own code, as no tool of Debian's makes completions from a CLI11
// program's help that also offer its field names; help2man makes the
// manual pages (doc/CMakeLists.txt).

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/FieldCatalogue.h"
#include "tools/CliHelp.h"

namespace {

using namespace ombrelux;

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

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> FieldNames() {
    std::vector<std::string> names;
    for (int field = 0; field < FieldCount; ++field) names.emplace_back(FieldName(field));
    return names;
}

// What a positional or an option value is completed with: field names for
// FIELD=TEXT, file names for a file or a document, nothing for the rest.
enum class TCompletion { None, File, Field };

TCompletion CompletionOf(const TCliHelpEntry& entry) {
    if (Contains(entry.ValueName, "=")) return TCompletion::Field;
    if (Contains(entry.Description, "file") || Contains(entry.Description, "document")) return TCompletion::File;
    return TCompletion::None;
}

// ---- completions ----

std::string SingleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> OptionNames(const TCliHelp& help) {
    std::vector<std::string> names;
    for (const auto& option : help.Options) names.insert(names.end(), option.Names.begin(), option.Names.end());
    return names;
}

const char* BashKind(TCompletion completion) {
    switch (completion) {
    case TCompletion::File: return "file";
    case TCompletion::Field: return "field";
    case TCompletion::None: break;
    }
    return "none";
}

std::string BashCompletion(const TCliDescription& cli) {
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands) commands.push_back(command.Name);
    std::vector<std::string> top = commands;
    for (const auto& name : OptionNames(cli.Help)) top.push_back(name);

    std::ostringstream out;
    out << "# bash completion for " << cli.Program << ": its commands, their options and the field names of set.\n"
        << "# Made by ombrelux-make-docs from the program's --help and its field catalogue.\n"
        << "_ombrelux_cli() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        << "    local fields=" << SingleQuoted(Join(FieldNames(), " ")) << "\n"
        << "    COMPREPLY=()\n"
        << "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        << "        COMPREPLY=($(compgen -W " << SingleQuoted(Join(top, " ")) << " -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n"
        << "    # Options, the options that take a value and its completion, the\n"
        << "    # completion of each positional; a last one marked ... repeats.\n"
        << "    local options valued value kinds repeat=0\n"
        << "    case ${COMP_WORDS[1]} in\n";
    for (const auto& command : cli.Commands) {
        std::vector<std::string> valued;
        std::string value = "none";
        for (const auto& option : command.Help.Options)
            if (!option.ValueName.empty()) {
                valued.insert(valued.end(), option.Names.begin(), option.Names.end());
                value = BashKind(CompletionOf(option));
            }
        std::vector<std::string> kinds;
        bool repeat = false;
        for (const auto& positional : command.Help.Positionals) {
            kinds.push_back(BashKind(CompletionOf(positional)));
            repeat = positional.Repeated;
        }
        out << "    " << command.Name << ")\n"
            << "        options=" << SingleQuoted(Join(OptionNames(command.Help), " "))
            << " valued=" << SingleQuoted(Join(valued, " ")) << " value=" << value << "\n"
            << "        kinds=(" << Join(kinds, " ") << ")" << (repeat ? " repeat=1" : "") << "\n"
            << "        ;;\n";
    }
    out << "    *) return ;;\n"
        << "    esac\n"
        << "    local kind=none\n"
        << "    if [ -n \"$valued\" ] && [[ \" $valued \" == *\" $prev \"* ]]; then\n"
        << "        kind=$value\n"
        << "    elif [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        << "        return\n"
        << "    else\n"
        << "        # The positional being typed: the words before it that are neither\n"
        << "        # options nor option values. Bash splits FIELD=TEXT at the \"=\".\n"
        << "        local i=2 position=0 word\n"
        << "        while [ \"$i\" -lt \"$COMP_CWORD\" ]; do\n"
        << "            word=${COMP_WORDS[i]}\n"
        << "            if [ \"$word\" = = ]; then\n"
        << "                i=$((i + 2))\n"
        << "                continue\n"
        << "            elif [[ $word == -?* ]]; then\n"
        << "                [[ \" $valued \" == *\" $word \"* ]] && i=$((i + 1))\n"
        << "            else\n"
        << "                position=$((position + 1))\n"
        << "            fi\n"
        << "            i=$((i + 1))\n"
        << "        done\n"
        << "        [ \"$prev\" = = ] || [ \"$cur\" = = ] && return\n"
        << "        if [ \"$position\" -lt \"${#kinds[@]}\" ]; then\n"
        << "            kind=${kinds[position]}\n"
        << "        elif [ \"$repeat\" = 1 ]; then\n"
        << "            kind=${kinds[${#kinds[@]} - 1]}\n"
        << "        fi\n"
        << "    fi\n"
        << "    case $kind in\n"
        << "    file)\n"
        << "        compopt -o filenames 2>/dev/null\n"
        << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        << "        ;;\n"
        << "    field)\n"
        << "        compopt -o nospace 2>/dev/null\n"
        << "        COMPREPLY=($(compgen -S = -W \"$fields\" -- \"$cur\"))\n"
        << "        ;;\n"
        << "    esac\n"
        << "}\n"
        << "complete -F _ombrelux_cli " << cli.Program << "\n";
    return out.str();
}

// Text inside a zsh _arguments description: [, ] and : escaped.
std::string ZshDescription(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string ZshAction(TCompletion completion) {
    switch (completion) {
    case TCompletion::File: return "_files";
    case TCompletion::Field: return "_ombrelux-cli_fields";
    case TCompletion::None: break;
    }
    return "( )";
}

std::string ZshOptionArguments(const TCliHelp& help, const std::string& indent) {
    std::string arguments;
    for (const auto& option : help.Options) {
        std::string argument;
        if (option.Names.size() > 1)
            argument = SingleQuoted("(" + Join(option.Names, " ") + ")") + "{" + Join(option.Names, ",") + "}";
        else
            argument = option.Names.front();
        std::string text = "[" + ZshDescription(option.Description) + "]";
        if (!option.ValueName.empty())
            text += ":" + ZshDescription(option.ValueName) + ":" + ZshAction(CompletionOf(option));
        if (option.Names.size() > 1)
            argument += SingleQuoted(text);
        else
            argument = SingleQuoted(argument + text);
        arguments += " \\\n" + indent + argument;
    }
    return arguments;
}

std::string ZshCompletion(const TCliDescription& cli) {
    std::ostringstream out;
    out << "#compdef " << cli.Program << "\n"
        << "# zsh completion for " << cli.Program << ": its commands, their options and the field names of set.\n"
        << "# Made by ombrelux-make-docs from the program's --help and its field catalogue.\n\n"
        << "_ombrelux-cli_fields() {\n"
        << "    compset -P '*=' && return 1\n"
        << "    local -a fields=(" << Join(FieldNames(), " ") << ")\n"
        << "    compadd -S = -q -a fields\n"
        << "}\n\n"
        << "_ombrelux-cli() {\n"
        << "    local curcontext=$curcontext state line\n"
        << "    local -a commands=(\n";
    for (const auto& command : cli.Commands)
        out << "        " << SingleQuoted(command.Name + ":" + command.Help.Description) << "\n";
    out << "    )\n"
        << "    _arguments -C" << ZshOptionArguments(cli.Help, "        ") << " \\\n"
        << "        '1:command:->command' \\\n"
        << "        '*::argument:->argument' && return\n"
        << "    case $state in\n"
        << "    command) _describe -t commands command commands ;;\n"
        << "    argument)\n"
        << "        case $line[1] in\n";
    for (const auto& command : cli.Commands) {
        out << "        " << command.Name << ")\n"
            << "            _arguments" << ZshOptionArguments(command.Help, "                ");
        for (const auto& positional : command.Help.Positionals) {
            const std::string argument = std::string(positional.Repeated ? "*" : "") + ":" +
                                     ZshDescription(positional.Names.front()) + ":" +
                                     ZshAction(CompletionOf(positional));
            out << " \\\n                " << SingleQuoted(argument);
        }
        out << "\n            ;;\n";
    }
    out << "        esac\n"
        << "        ;;\n"
        << "    esac\n"
        << "}\n\n"
        << "_ombrelux-cli \"$@\"\n";
    return out.str();
}

std::string FishCompletion(const TCliDescription& cli) {
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands) commands.push_back(command.Name);
    const std::string program = cli.Program;
    std::ostringstream out;
    out << "# fish completion for " << program << ": its commands, their options and the field names of set.\n"
        << "# Made by ombrelux-make-docs from the program's --help and its field catalogue.\n"
        << "complete -c " << program << " -f\n";
    const std::string noCommand = SingleQuoted("not __fish_seen_subcommand_from " + Join(commands, " "));
    auto option = [&](const std::string& condition, const TCliHelpEntry& entry) {
        out << "complete -c " << program << " -n " << condition;
        for (const auto& name : entry.Names) out << (name.rfind("--", 0) == 0 ? " -l " + name.substr(2) : " -s " + name.substr(1));
        if (!entry.ValueName.empty()) out << " -r" << (CompletionOf(entry) == TCompletion::File ? " -F" : "");
        out << " -d " << SingleQuoted(entry.Description) << "\n";
    };
    for (const auto& entry : cli.Help.Options) option(noCommand, entry);
    for (const auto& command : cli.Commands)
        out << "complete -c " << program << " -n " << noCommand << " -a " << command.Name << " -d "
            << SingleQuoted(command.Help.Description) << "\n";
    for (const auto& command : cli.Commands) {
        const std::string seen = SingleQuoted("__fish_seen_subcommand_from " + command.Name);
        for (const auto& entry : command.Help.Options) option(seen, entry);
        // A positional by its place: the words before it, the program and
        // the command included (options are counted too, which only widens).
        for (std::size_t p = 0; p < command.Help.Positionals.size(); ++p) {
            const auto& positional = command.Help.Positionals[p];
            const auto completion = CompletionOf(positional);
            if (completion == TCompletion::None) continue;
            const std::string place = "test (count (commandline -opc)) " + std::string(positional.Repeated ? "-ge " : "-eq ") +
                                      std::to_string(p + 2);
            const std::string condition = SingleQuoted("__fish_seen_subcommand_from " + command.Name + "; and " + place);
            if (completion == TCompletion::File) {
                out << "complete -c " << program << " -n " << condition << " -F\n";
            } else {
                std::vector<std::string> fields;
                for (const auto& name : FieldNames()) fields.push_back(name + "=");
                out << "complete -c " << program << " -n " << condition << " -a " << SingleQuoted(Join(fields, " "))
                    << "\n";
            }
        }
    }
    return out.str();
}

int Usage() {
    std::cerr << "usage: ombrelux-make-docs CLI OUT_DIR\n";
    return 1;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage();
    const std::string& directory = args[1];
    const TCliDescription cli = DescribeCli(args[0]);
    WriteFile(directory + "/" + cli.Program + ".bash", BashCompletion(cli));
    WriteFile(directory + "/_" + cli.Program, ZshCompletion(cli));
    WriteFile(directory + "/" + cli.Program + ".fish", FishCompletion(cli));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "ombrelux-make-docs: " << error.what() << '\n';
        return 1;
    }
}
