// Makes the shell completions of ombrelux-cli at build time, so that they
// offer what the program takes:
//
//   ombrelux-make-docs CLI OUT_DIR
//       the completions for bash (ombrelux-cli.bash), zsh (_ombrelux-cli)
//       and fish (ombrelux-cli.fish) from the --help texts of the program
//       CLI and the field catalogue; a car completes from the names the
//       program itself lists in the vehicle file typed before it, at the
//       time of completion.
//
// Our own code, as no tool of Debian's makes completions from a CLI11
// program's help that also offer its field and car names; help2man makes
// the manual pages (doc/CMakeLists.txt).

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

// One check at the end covers opening, writing and closing, since a failed step leaves the stream
// in a failed state. It must follow close(), which flushes the buffer and may be the first to meet
// a full disk. The directory has to exist: ofstream makes none.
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

// In the catalogue's order. The scripts hold the names in lists separated by spaces, so a name
// with a space in it would turn into two candidates.
std::vector<std::string> FieldNames() {
    std::vector<std::string> names;
    for (int field = 0; field < FieldCount; ++field) names.emplace_back(FieldName(field));
    return names;
}

// What a positional or an option value is completed with: field names for
// FIELD=TEXT, car names for a record, file names for a file or a document,
// nothing for the rest.
enum class TCompletion { None, File, Field, Car };

// Goes by the wording of the help, case included, so rewording a description there can change what
// is offered. The order matters: a car's description may also mention the file it is in, and must
// be recognised before the test for "file".
TCompletion CompletionOf(const TCliHelpEntry& entry) {
    if (Contains(entry.ValueName, "=")) return TCompletion::Field;
    if (Contains(entry.Description, "internal name")) return TCompletion::Car;
    if (Contains(entry.Description, "file") || Contains(entry.Description, "document")) return TCompletion::File;
    return TCompletion::None;
}

// ---- completions ----

std::string SingleQuoted(const std::string& text) {
    // Nothing can be escaped inside a shell's single quotes, so an apostrophe closes them, stands
    // escaped by itself and opens them again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> OptionNames(const TCliHelp& help) {
    std::vector<std::string> names;
    for (const auto& option : help.Options) names.insert(names.end(), option.Names.begin(), option.Names.end());
    return names;
}

// Each spelling of the options that take a value. The bash and fish scripts need them to skip the
// word after such an option when they count positionals; otherwise the OUT of "-o OUT" would pass
// for one.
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
    // The first match in the order of the help wins, and its last spelling is taken, so
    // "-n,--names" would give "--names". The closing "--" makes the program read a file name that
    // begins with a dash as a file and not as an option.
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
    // One kind per positional of the help, in the same order, so a place in one list is valid in
    // the other; ZshCompletion relies on this.
    std::vector<TCompletion> Kinds;
    bool Repeated = false;  // the last one takes any number of words
    int FilePlace = -1;     // the vehicle file's place, from 0, when a car completes from it
};

// For a vehicle file followed by a car this gives Kinds {File, Car} and FilePlace 0. With the two
// in the other order, or with carNames false, the car becomes None. A Car left in Kinds therefore
// means that FilePlace is set, and the writers use it without another check.
TPositionals PositionalsOf(const TCliHelp& help, bool carNames) {
    TPositionals positionals;
    int filePlace = -1;
    for (std::size_t p = 0; p < help.Positionals.size(); ++p) {
        const auto& positional = help.Positionals[p];
        // Only the first positional whose description begins with these words counts, so a second
        // file, such as one to write to, does not replace it.
        if (filePlace < 0 && positional.Description.rfind("vehicle file", 0) == 0) filePlace = static_cast<int>(p);
        TCompletion kind = CompletionOf(positional);
        if (kind == TCompletion::Car) {
            if (carNames && filePlace >= 0)
                positionals.FilePlace = filePlace;
            else
                kind = TCompletion::None;
        }
        positionals.Kinds.push_back(kind);
        // Overwritten on each pass, so the value of the last positional remains.
        positionals.Repeated = positional.Repeated;
    }
    return positionals;
}

// These words are the labels of the "case $kind in" in the generated script and must change
// together with it. "none" matches no label there and so completes nothing.
const char* BashKind(TCompletion completion) {
    switch (completion) {
    case TCompletion::File: return "file";
    case TCompletion::Field: return "field";
    case TCompletion::Car: return "car";
    case TCompletion::None: break;
    }
    return "none";
}

// Writes the script in three steps: the helper and the start of the completion function, one case
// branch of settings for each command, and a fixed part that works on those settings. What differs
// between commands belongs in the branches; the logic below them is shared.
std::string BashCompletion(const TCliDescription& cli) {
    const std::string carNames = CarNamesArguments(cli);
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands) commands.push_back(command.Name);
    // The first word may be a command or one of the program's own options; the script offers both
    // there and returns.
    std::vector<std::string> top = commands;
    for (const auto& name : OptionNames(cli.Help)) top.push_back(name);

    std::ostringstream out;
    // The helper is needed because bash hands a completion function the words as typed, quotes
    // included. Within double quotes a backslash is dropped only before $, `, " or another
    // backslash, as the shell itself does: "a\$b" gives a$b, while "a\b" stays a\b. It walks the
    // characters instead of using eval, so that a $(...) in a half-typed word is never run.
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
    // A command with a vehicle file, a car and repeated FIELD=TEXT values gets kinds=(file car
    // field) repeat=1 file_at=0. Settings left out here keep the defaults from the script's local
    // line, repeat=0 and file_at=-1; the latter equals no position, so no word is taken for the
    // file.
    for (const auto& command : cli.Commands) {
        // One kind serves the valued options of a command together; when there are several, the
        // last one listed sets it.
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
    // The "=" step keeps the count right: NAME = TEXT arrives as three words, of which NAME adds
    // one to position and the other two are jumped over. With three kinds and repeat=1, position 5
    // completes as kinds[2]. Each dequote call overwrites REPLY, hence the copies to path, program
    // and typed. The loop reads from <(...) and not from a pipe, since a pipe would run it in a
    // subshell and lose COMPREPLY. carNames goes in as the program's arguments; when it is empty,
    // PositionalsOf has left no car in kinds.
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
    // _arguments ends a description at "]" and separates its fields by ":", so "time: [s]" has to
    // be written "time\: \[s\]". A backslash is doubled lest it escape the character after it.
    // Quoting for the shell is a separate step, done afterwards by SingleQuoted.
    std::string escaped;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// "( )" is an empty list of matches: the argument keeps its place but offers nothing. Car shares
// it because its action needs the place of the vehicle file, which is not known here;
// ZshCompletion puts that action together itself.
std::string ZshAction(TCompletion completion) {
    switch (completion) {
    case TCompletion::File: return "_files";
    case TCompletion::Field: return "_ombrelux-cli_fields";
    case TCompletion::Car:
    case TCompletion::None: break;
    }
    return "( )";
}

// For "-o,--output OUT" this gives '(-o --output)'{-o,--output}'[...]:OUT:_files'. The list in
// parentheses stops zsh from offering either spelling once one is typed.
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
        // The braces have to stay outside the quotes, or zsh would not expand them into one
        // specification per spelling. A single name has no braces and is quoted together with its
        // text.
        if (option.Names.size() > 1)
            argument += SingleQuoted(text);
        else
            argument = SingleQuoted(argument + text);
        // Each argument brings the line continuation before it, so the result can follow a command
        // directly, and a help without options adds nothing.
        arguments += " \\\n" + indent + argument;
    }
    return arguments;
}

// Writes the helpers, then a function with two levels: the outer _arguments completes the
// program's options and the command, and the inner one, chosen by a case on the command, completes
// what that command takes.
std::string ZshCompletion(const TCliDescription& cli) {
    const std::string carNames = CarNamesArguments(cli);
    std::ostringstream out;
    // Once the word holds a "=", the field helper returns without matches, as the text after it is
    // free. The car helper splits the program's output at line ends with the (f) flag, so a name
    // with spaces stays one candidate. It takes the program from ombrelux_cli_program, which is
    // saved before _arguments changes $words.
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
    // _describe takes entries of the form name:description and splits them at the first colon.
    for (const auto& command : cli.Commands)
        out << "        " << SingleQuoted(command.Name + ":" + command.Help.Description) << "\n";
    // The "*::" form narrows $words to the arguments from the command on, so that the inner
    // _arguments sees the command as its first word and counts positionals after it. $line[1] is
    // the command typed.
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
        // A file positional FILE becomes ':FILE:_files'; a repeated one gets a "*" in front and
        // takes the remaining words as well. The cars text is built even for a command without a
        // car, but is used only for the kind Car, where FilePlace is 0 or more; the added 1 is
        // there because zsh arrays start at 1.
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
    // When zsh first loads the file for a completion, it runs the body, which only defines
    // functions; the call on the last line makes that first attempt complete too.
    out << "        esac\n"
        << "        ;;\n"
        << "    esac\n"
        << "}\n\n"
        << "_ombrelux-cli \"$@\"\n";
    return out.str();
}

// Fish has no single function to write but a list of independent "complete" lines, each with a
// condition that says when it applies. Two helper functions serve those conditions and the car
// names.
std::string FishCompletion(const TCliDescription& cli) {
    const std::string carNames = CarNamesArguments(cli);
    std::vector<std::string> commands;
    for (const auto& command : cli.Commands) commands.push_back(command.Name);
    const std::string program = cli.Program;
    std::ostringstream out;
    // The "-f" line turns file names off for the whole program; the places that want them turn
    // them on again with -F. The helper for positionals drops two words, the program and the
    // command, and "commandline -opc" leaves out the word being typed, so its output is what
    // stands before that word. The options that take a value come as arguments because they differ
    // between commands.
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
    // Holds until one of the commands is typed, so the program's own options and the command names
    // are offered only before that.
    const std::string noCommand = SingleQuoted("not __fish_seen_subcommand_from " + Join(commands, " "));
    // "--output" is written as "-l output" and "-o" as "-s o". A value makes the option "-r", and
    // only a file value adds -F against the general -f. The condition must come already quoted,
    // since it is written as it is.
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
        // The options depend on the command alone, not on how many positionals are typed, so they
        // may come anywhere after it.
        for (const auto& entry : command.Help.Options) option(seen, entry);
        const TPositionals positionals = PositionalsOf(command.Help, !carNames.empty());
        const std::string valued = Join(ValuedOptionNames(command.Help), " ");
        for (std::size_t p = 0; p < positionals.Kinds.size(); ++p) {
            const TCompletion kind = positionals.Kinds[p];
            // No line is needed for it: the general -f already leaves such a place without
            // candidates.
            if (kind == TCompletion::None) continue;
            // Only the last positional can repeat. With two positionals the second, p = 1, is
            // offered when exactly one stands before it, "-eq 1"; if it repeats, the test is "-ge
            // 1" and stays true for the words that follow.
            const bool repeated = positionals.Repeated && p + 1 == positionals.Kinds.size();
            const std::string place = "test (count (__ombrelux_cli_positionals" + (valued.empty() ? "" : " " + valued) +
                                      ")) " + (repeated ? "-ge " : "-eq ") + std::to_string(p);
            const std::string condition = SingleQuoted("__fish_seen_subcommand_from " + command.Name + "; and " + place);
            out << "complete -c " << program << " -n " << condition;
            if (kind == TCompletion::File) {
                out << " -F\n";
            } else if (kind == TCompletion::Car) {
                // The single quotes put off the call in parentheses until completion, when fish
                // runs it against the file typed by then. The first argument is the file's place
                // counted from 1, as fish lists are; the valued options follow, so that the helper
                // counts as the condition does.
                out << " -a " << SingleQuoted("(__ombrelux_cli_cars " + std::to_string(positionals.FilePlace + 1) +
                                              (valued.empty() ? "" : " " + valued) + ")")
                    << "\n";
            } else {
                // The "=" is part of each candidate here, as "complete" is given no suffix to add.
                // Fish splits the -a text at spaces into the candidates.
                std::vector<std::string> fields;
                for (const auto& name : FieldNames()) fields.push_back(name + "=");
                out << " -a " << SingleQuoted(Join(fields, " ")) << "\n";
            }
        }
    }
    return out.str();
}

// The result is the exit status, not 0, so that a build step with wrong arguments fails.
int Usage() {
    std::cerr << "usage: ombrelux-make-docs CLI OUT_DIR\n";
    return 1;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage();
    const std::string& directory = args[1];
    // The program is run and its help parsed before anything is written, so a failure there leaves
    // existing completions as they were. A failed write, however, leaves the files written before
    // it in place.
    const TCliDescription cli = DescribeCli(args[0]);
    WriteFile(directory + "/" + cli.Program + ".bash", BashCompletion(cli));
    // The leading underscore is needed: zsh's compinit looks for completion functions in files
    // named that way.
    WriteFile(directory + "/_" + cli.Program, ZshCompletion(cli));
    WriteFile(directory + "/" + cli.Program + ".fish", FishCompletion(cli));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The program's own name is left out, so Run sees CLI as args[0] and OUT_DIR as args[1].
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        // The errors thrown on the way, from a program that fails, a help without a usage line or
        // a file that cannot be written, end here as one message and a status that stops the
        // build.
        std::cerr << "ombrelux-make-docs: " << error.what() << '\n';
        return 1;
    }
}
