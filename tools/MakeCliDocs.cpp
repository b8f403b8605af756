// Makes the manual pages and the shell completions at build time, so that
// they say what the programs do:
//
//   ombrelux-make-docs page MAN_TEXT NAME DATE SOURCE OUT
//       the manual page NAME(1), written by hand in man text (ManPage.h)
//   ombrelux-make-docs cli CLI README DATE SOURCE OUT_DIR
//       ombrelux-cli.1 from the --help texts of the program CLI, with the
//       examples README shows for each command; the completions for bash
//       (ombrelux-cli.bash), zsh (_ombrelux-cli) and fish (ombrelux-cli.fish)
//       from the same texts and the field catalogue; a car completes from
//       the names the program itself lists in the vehicle file typed before
//       it, at the time of completion.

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
// FIELD=TEXT, car names for a record, file names for a file or a document,
// nothing for the rest.
enum class TCompletion { None, File, Field, Car };

TCompletion CompletionOf(const TCliHelpEntry& entry) {
    if (Contains(entry.ValueName, "=")) return TCompletion::Field;
    if (Contains(entry.Description, "internal name")) return TCompletion::Car;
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

std::vector<std::string> ValuedOptionNames(const TCliHelp& help) {
    std::vector<std::string> names;
    for (const auto& option : help.Options)
        if (!option.ValueName.empty()) names.insert(names.end(), option.Names.begin(), option.Names.end());
    return names;
}

// The arguments after which the program prints the car names of the vehicle
// file that follows: the command and the option whose help says it is there
// for shell completion ("list --names --"). Empty when it has none.
std::string CarNamesArguments(const TCliDescription& cli) {
    for (const auto& command : cli.Commands)
        for (const auto& option : command.Help.Options)
            if (Contains(option.Description, "for shell completion"))
                return command.Name + " " + option.Names.back() + " --";
    return {};
}

// A command's positionals as they complete. A car completes from the
// vehicle file the command takes before it, when the program can list the
// file's car names.
struct TPositionals {
    std::vector<TCompletion> Kinds;
    bool Repeated = false;  // the last one takes any number of words
    int FilePlace = -1;     // the vehicle file's place, from 0, when a car completes from it
};

TPositionals PositionalsOf(const TCliHelp& help, bool carNames) {
    TPositionals positionals;
    int filePlace = -1;
    for (std::size_t p = 0; p < help.Positionals.size(); ++p) {
        const auto& positional = help.Positionals[p];
        if (filePlace < 0 && positional.Description.rfind("vehicle file", 0) == 0) filePlace = static_cast<int>(p);
        TCompletion kind = CompletionOf(positional);
        if (kind == TCompletion::Car) {
            if (carNames && filePlace >= 0)
                positionals.FilePlace = filePlace;
            else
                kind = TCompletion::None;
        }
        positionals.Kinds.push_back(kind);
        positionals.Repeated = positional.Repeated;
    }
    return positionals;
}

const char* BashKind(TCompletion completion) {
    switch (completion) {
    case TCompletion::File: return "file";
    case TCompletion::Field: return "field";
    case TCompletion::Car: return "car";
    case TCompletion::None: break;
    }
    return "none";
}

std::string BashCompletion(const TCliDescription& cli) {
    const std::string carNames = CarNamesArguments(cli);
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands) commands.push_back(command.Name);
    std::vector<std::string> top = commands;
    for (const auto& name : OptionNames(cli.Help)) top.push_back(name);

    std::ostringstream out;
    out << "# bash completion for " << cli.Program
        << ": its commands, their options, the field names of set and the car names of the vehicle file given.\n"
        << "# Made by ombrelux-make-docs from the program's --help and its field catalogue.\n\n"
        << R"sh(# REPLY: the word $1 as the command gets it: its quotes and backslashes
# taken away and a leading ~/ made $HOME/, without expanding or running
# anything else in it.
_ombrelux_cli_dequote() {
    local word=$1 quote= c i
    REPLY=
    [[ $word == "~/"* ]] && word=$HOME${word:1}
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [ "$quote" = "'" ]; then
            if [ "$c" = "'" ]; then quote=; else REPLY+=$c; fi
        elif [ "$c" = "\\" ] && { [ -z "$quote" ] || [[ ${word:i+1:1} == [\$\`\"\\] ]]; }; then
            i=$((i + 1))
            REPLY+=${word:i:1}
        elif [ "$c" = "$quote" ]; then
            quote=
        elif [ -z "$quote" ] && [[ $c == [\'\"] ]]; then
            quote=$c
        else
            REPLY+=$c
        fi
    done
}

)sh"
        << "_ombrelux_cli() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        << "    local fields=" << SingleQuoted(Join(FieldNames(), " ")) << "\n"
        << "    COMPREPLY=()\n"
        << "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        << "        COMPREPLY=($(compgen -W " << SingleQuoted(Join(top, " ")) << " -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n"
        << "    # Options, the options that take a value and its completion, the\n"
        << "    # completion of each positional (a last one marked ... repeats), and\n"
        << "    # the place of the vehicle file a car completes from.\n"
        << "    local options valued value kinds repeat=0 file_at=-1\n"
        << "    case ${COMP_WORDS[1]} in\n";
    for (const auto& command : cli.Commands) {
        std::string value = "none";
        for (const auto& option : command.Help.Options)
            if (!option.ValueName.empty()) value = BashKind(CompletionOf(option));
        const TPositionals positionals = PositionalsOf(command.Help, !carNames.empty());
        std::vector<std::string> kinds;
        for (const auto kind : positionals.Kinds) kinds.push_back(BashKind(kind));
        out << "    " << command.Name << ")\n"
            << "        options=" << SingleQuoted(Join(OptionNames(command.Help), " "))
            << " valued=" << SingleQuoted(Join(ValuedOptionNames(command.Help), " ")) << " value=" << value << "\n"
            << "        kinds=(" << Join(kinds, " ") << ")" << (positionals.Repeated ? " repeat=1" : "")
            << (positionals.FilePlace >= 0 ? " file_at=" + std::to_string(positionals.FilePlace) : "") << "\n"
            << "        ;;\n";
    }
    out << R"sh(    *) return ;;
    esac
    local kind=none file=
    if [ -n "$valued" ] && [[ " $valued " == *" $prev "* ]]; then
        kind=$value
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    else
        # The positional being typed: the words before it that are neither
        # options nor option values. Bash splits FIELD=TEXT at the "=".
        local i=2 position=0 word
        while [ "$i" -lt "$COMP_CWORD" ]; do
            word=${COMP_WORDS[i]}
            if [ "$word" = = ]; then
                i=$((i + 2))
                continue
            elif [[ $word == -?* ]]; then
                [[ " $valued " == *" $word "* ]] && i=$((i + 1))
            else
                [ "$position" -eq "$file_at" ] && file=$word
                position=$((position + 1))
            fi
            i=$((i + 1))
        done
        [ "$prev" = = ] || [ "$cur" = = ] && return
        if [ "$position" -lt "${#kinds[@]}" ]; then
            kind=${kinds[position]}
        elif [ "$repeat" = 1 ]; then
            kind=${kinds[${#kinds[@]} - 1]}
        fi
    fi
    case $kind in
    file)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    field)
        compopt -o nospace 2>/dev/null
        COMPREPLY=($(compgen -S = -W "$fields" -- "$cur"))
        ;;
    car)
        # The names the program reads from the vehicle file, only when that
        # is a file, quoted as the word begins: bare, in '...' or in "...".
        _ombrelux_cli_dequote "$file"
        [ -f "$REPLY" ] || return
        local path=$REPLY name quoted c i
        _ombrelux_cli_dequote "${COMP_WORDS[0]}"
        local program=$REPLY
        _ombrelux_cli_dequote "$cur"
        local typed=$REPLY
        while IFS= read -r name; do
            [[ $name == "$typed"* ]] || continue
            case $cur in
            \'*) quoted=${name//\'/\'\\\'\'} ;;
            \"*)
                quoted=
                for ((i = 0; i < ${#name}; i++)); do
                    c=${name:i:1}
                    [[ $c == [\$\`\"\\] ]] && quoted+=\\
                    quoted+=$c
                done
                ;;
            *) printf -v quoted %q "$name" ;;
            esac
            COMPREPLY+=("$quoted")
        done < <(command "$program" )sh"
        << carNames << R"sh( "$path" 2>/dev/null)
        ;;
    esac
}
)sh"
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
    case TCompletion::Car:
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
    const std::string carNames = CarNamesArguments(cli);
    std::ostringstream out;
    out << "#compdef " << cli.Program << "\n"
        << "# zsh completion for " << cli.Program
        << ": its commands, their options, the field names of set and the car names of the vehicle file given.\n"
        << "# Made by ombrelux-make-docs from the program's --help and its field catalogue.\n\n"
        << "_ombrelux-cli_fields() {\n"
        << "    compset -P '*=' && return 1\n"
        << "    local -a fields=(" << Join(FieldNames(), " ") << ")\n"
        << "    compadd -S = -q -a fields\n"
        << "}\n\n"
        << R"sh(# REPLY: the word $1 as the command gets it, quotes taken away and a
# leading ~/ made $HOME/.
_ombrelux-cli_word() {
    REPLY=${(Q)1}
    [[ $REPLY == '~/'* ]] && REPLY=$HOME${REPLY#\~}
}

# The car names the program reads from the vehicle file, only when that is
# a file; $1 is the file's place among the positionals ($line), from 1.
_ombrelux-cli_cars() {
    _ombrelux-cli_word $line[$1]
    [[ -f $REPLY ]] || return 1
    local file=$REPLY
    _ombrelux-cli_word $ombrelux_cli_program
    local -a cars=(${(f)"$(command $REPLY )sh"
        << carNames << R"sh( $file 2>/dev/null)"})
    _wanted cars expl car compadd -a cars
}

)sh"
        << "_ombrelux-cli() {\n"
        << "    local curcontext=$curcontext state line ombrelux_cli_program=$words[1]\n"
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
        const TPositionals positionals = PositionalsOf(command.Help, !carNames.empty());
        // A leading space: _arguments runs the action as it is, without compadd options.
        const std::string cars = " _ombrelux-cli_cars " + std::to_string(positionals.FilePlace + 1);
        for (std::size_t p = 0; p < command.Help.Positionals.size(); ++p) {
            const auto& positional = command.Help.Positionals[p];
            const TCompletion kind = positionals.Kinds[p];
            const std::string argument = std::string(positional.Repeated ? "*" : "") + ":" +
                                         ZshDescription(positional.Names.front()) + ":" +
                                         (kind == TCompletion::Car ? cars : ZshAction(kind));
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
    const std::string carNames = CarNamesArguments(cli);
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands) commands.push_back(command.Name);
    const std::string program = cli.Program;
    std::ostringstream out;
    out << "# fish completion for " << program
        << ": its commands, their options, the field names of set and the car names of the vehicle file given.\n"
        << "# Made by ombrelux-make-docs from the program's --help and its field catalogue.\n"
        << "complete -c " << program << " -f\n\n"
        << R"sh(# The positionals before the one being typed: the words after the command
# that are neither options nor values of the options given as arguments.
function __ombrelux_cli_positionals
    set -l words (commandline -opc)
    set -e words[1..2]
    set -l value 0
    for word in $words
        if test $value = 1
            set value 0
        else if string match -q -- '-?*' $word
            contains -- $word $argv; and set value 1
        else
            printf '%s\n' $word
        end
    end
end

# The car names the program reads from the vehicle file, only when that is
# a file. The first argument: the file's place among the positionals, from 1;
# the rest: the command's options that take a value.
function __ombrelux_cli_cars
    set -l positionals (__ombrelux_cli_positionals $argv[2..-1])
    set -q positionals[$argv[1]]; or return
    set -l file $positionals[$argv[1]]
    string match -q -- '~/*' $file; and set file $HOME(string sub -s 2 -- $file)
    test -f "$file"; or return
    set -l program (commandline -opc)[1]
    command $program )sh"
        << carNames << R"sh( $file 2>/dev/null
end

)sh";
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
        const TPositionals positionals = PositionalsOf(command.Help, !carNames.empty());
        const std::string valued = Join(ValuedOptionNames(command.Help), " ");
        for (std::size_t p = 0; p < positionals.Kinds.size(); ++p) {
            const TCompletion kind = positionals.Kinds[p];
            if (kind == TCompletion::None) continue;
            const bool repeated = positionals.Repeated && p + 1 == positionals.Kinds.size();
            const std::string place = "test (count (__ombrelux_cli_positionals" + (valued.empty() ? "" : " " + valued) +
                                      ")) " + (repeated ? "-ge " : "-eq ") + std::to_string(p);
            const std::string condition = SingleQuoted("__fish_seen_subcommand_from " + command.Name + "; and " + place);
            out << "complete -c " << program << " -n " << condition;
            if (kind == TCompletion::File) {
                out << " -F\n";
            } else if (kind == TCompletion::Car) {
                out << " -a " << SingleQuoted("(__ombrelux_cli_cars " + std::to_string(positionals.FilePlace + 1) +
                                              (valued.empty() ? "" : " " + valued) + ")")
                    << "\n";
            } else {
                std::vector<std::string> fields;
                for (const auto& name : FieldNames()) fields.push_back(name + "=");
                out << " -a " << SingleQuoted(Join(fields, " ")) << "\n";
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
