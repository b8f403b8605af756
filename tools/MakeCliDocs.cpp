// Makes the manual pages and the shell completions at build time, so that
// they say what the programs do:
//
//   ombrelux-make-docs page MAN_TEXT NAME DATE SOURCE OUT
//       the manual page NAME(1), written by hand in man text (ManPage.h)
//   ombrelux-make-docs cli CLI README DATE SOURCE OUT_DIR
//       ombrelux-cli.1 from the --help texts of the program CLI, with the
//       examples README shows for each command; the completions for bash
//       (ombrelux-cli.bash), zsh (_ombrelux-cli) and fish (ombrelux-cli.fish)
//       from the same texts and the field catalogue.

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/FieldCatalogue.h"
#include "tools/CliHelp.h"
#include "tools/ManPage.h"
#include "tools/ReadmeExamples.h"

namespace {

using namespace ombrelux;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("unable to read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool IsHelp(const TCliHelpEntry& option) {
    return std::find(option.Names.begin(), option.Names.end(), "--help") != option.Names.end();
}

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

// ---- manual page ----

TManBlock Paragraph(const std::string& text) {
    TManBlock block;
    block.Text = text;
    return block;
}

TManBlock Definition(const std::string& term, const std::string& text) {
    TManBlock block;
    block.Kind = TManBlock::TKind::Definition;
    block.Term = term;
    block.Text = text;
    return block;
}

std::string OptionTerm(const TCliHelpEntry& option) {
    std::vector<std::string> names;
    for (const auto& name : option.Names) names.push_back(Bold(name));
    std::string term = Join(names, ", ");
    if (!option.ValueName.empty()) term += " " + Italic(option.ValueName);
    return term;
}

// "ombrelux-cli set [OPTIONS] FILE CAR VALUES...": the program and the
// command in bold, the arguments in italics.
std::string Synopsis(const std::string& usage, std::size_t boldWords) {
    std::istringstream words(usage);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) {
        if (parts.size() < boldWords)
            parts.push_back(Bold(word));
        else if (word.front() == '[')
            parts.push_back(word);
        else
            parts.push_back(Italic(word));
    }
    return Join(parts, " ");
}

std::string Sentence(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

TManPage CliManPage(const TCliDescription& cli, const std::vector<TReadmeExample>& examples, const std::string& date,
                    const std::string& source) {
    TManPage page{cli.Program, "1", date, source, "User Commands", {}};
    std::string summary = cli.Help.Description;
    if (!summary.empty()) summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
    if (!summary.empty() && summary.back() == '.') summary.pop_back();
    page.Sections.push_back({"NAME", false, {Paragraph(cli.Program + " - " + summary)}});

    TManSection synopsis{"SYNOPSIS", false, {Paragraph(Synopsis(cli.Help.Usage, 1))}};
    for (const auto& command : cli.Commands) synopsis.Blocks.push_back(Paragraph(Synopsis(command.Help.Usage, 2)));
    page.Sections.push_back(std::move(synopsis));

    TManSection description{"DESCRIPTION", false, {Paragraph(cli.Help.Description)}};
    std::vector<std::string> notes;
    for (const auto& line : cli.Help.Footer) {
        if (line.rfind("Exit status:", 0) == 0) break;
        notes.push_back(line);
    }
    if (!notes.empty()) description.Blocks.push_back(Paragraph(Join(notes, " ")));
    page.Sections.push_back(std::move(description));

    TManSection options{"OPTIONS", false, {}};
    for (const auto& option : cli.Help.Options) options.Blocks.push_back(Definition(OptionTerm(option), option.Description));
    options.Blocks.push_back(Paragraph(Bold("--help") + " also follows every command and tells its arguments."));
    page.Sections.push_back(std::move(options));

    page.Sections.push_back({"COMMANDS", false, {}});
    for (const auto& command : cli.Commands) {
        TManSection section{command.Name, true, {}};
        section.Blocks.push_back(Paragraph(Synopsis(command.Help.Usage, 2)));
        section.Blocks.push_back(Paragraph(Sentence(command.Help.Description)));
        for (const auto& positional : command.Help.Positionals)
            section.Blocks.push_back(Definition(Italic(positional.Names.front()), positional.Description));
        for (const auto& option : command.Help.Options)
            if (!IsHelp(option)) section.Blocks.push_back(Definition(OptionTerm(option), option.Description));
        const std::string status = CommandExitStatus(cli, command.Name);
        if (!status.empty()) section.Blocks.push_back(Paragraph("Exit status: " + Sentence(status)));
        TManBlock example;
        example.Kind = TManBlock::TKind::Example;
        int count = 0;
        for (const auto& readme : examples) {
            std::istringstream words(readme.Command);
            std::string program;
            std::string name;
            words >> program >> name;
            if (program != cli.Program || name != command.Name) continue;
            example.Lines.push_back("$ " + readme.Command);
            ++count;
            example.Lines.insert(example.Lines.end(), readme.Output.begin(), readme.Output.end());
        }
        if (!example.Lines.empty()) {
            section.Blocks.push_back(Paragraph(count > 1 ? "Examples:" : "Example:"));
            section.Blocks.push_back(std::move(example));
        }
        page.Sections.push_back(std::move(section));
    }

    const std::string status = ExitStatusText(cli.Help);
    if (!status.empty()) page.Sections.push_back({"EXIT STATUS", false, {Paragraph(Sentence(status))}});
    page.Sections.push_back({"SEE ALSO", false, {Paragraph(Bold("ombrelux") + "(1)")}});
    return page;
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

void WriteManPage(const std::string& path, const TManPage& page) {
    std::ostringstream roff;
    WriteRoff(roff, page);
    WriteFile(path, roff.str());
}

int Usage() {
    std::cerr << "usage: ombrelux-make-docs page MAN_TEXT NAME DATE SOURCE OUT\n"
                 "       ombrelux-make-docs cli CLI README DATE SOURCE OUT_DIR\n";
    return 1;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 6) return Usage();
    const std::string& date = args[3];
    const std::string& origin = args[4];
    if (args[0] == "page") {
        WriteManPage(args[5], {args[2], "1", date, origin, "User Commands", ParseManText(ReadFile(args[1]))});
        return 0;
    }
    if (args[0] == "cli") {
        const std::string& directory = args[5];
        const TCliDescription cli = DescribeCli(args[1]);
        WriteManPage(directory + "/" + cli.Program + ".1",
                     CliManPage(cli, ReadmeExamples(ReadFile(args[2])), date, origin));
        WriteFile(directory + "/" + cli.Program + ".bash", BashCompletion(cli));
        WriteFile(directory + "/_" + cli.Program, ZshCompletion(cli));
        WriteFile(directory + "/" + cli.Program + ".fish", FishCompletion(cli));
        return 0;
    }
    return Usage();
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
