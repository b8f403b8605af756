#include "cli/Cli.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "platform/FileNames.h"
#include "platform/Terminal.h"
#include "tune/TuneMessages.h"

namespace ombrelux {

namespace {

// In the order of the help.
constexpr std::array<TAddCommand, 10> Commands = {
    AddListCommand, AddShowCommand,   AddFieldsCommand, AddSetCommand,     AddCopyCommand,
    AddDiffCommand, AddExportCommand, AddImportCommand, AddRestoreCommand, AddCheckCommand,
};

// A first argument that is no option and names no command.
bool IsUnknownCommand(const CLI::App& app, const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty() || args.front().front() == '-') return false;
    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    return std::none_of(commands.begin(), commands.end(),
                        [&](const CLI::App* command) { return command->get_name() == args.front(); });
}

// CLI11 finds a missing command before an unknown option; the option is the
// mistake to name.
std::string UsageProblem(const CLI::App& app, const CLI::ParseError& error) {
    if (!app.get_subcommands().empty()) return error.what();
    const std::vector<std::string> unexpected = app.remaining();
    if (!unexpected.empty()) return CLI::ExtrasError(unexpected).what();
    return "a command is required; see --help";
}

constexpr const char* StandardErrorName = "/dev/stderr";

// The standard error when it is a file that an argument names (the vehicle
// file, a tune, a backup to restore from) or the backup of one: anything the
// program says would go into it, a usage error as well, so it is refused
// before the arguments are parsed. An output named by -o is not such a file:
// one that is a standard stream is written through it. A name that cannot be
// looked at cannot be opened either, so nothing the program reads or writes
// is behind it. Nothing when the errors may be written.
std::optional<std::string> ErrorsIntoANamedFile(TFileSystem& files, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0 && (args[i - 1] == "-o" || args[i - 1] == "--output")) continue;
        const std::string& arg = args[i];
        for (const bool backup : {false, true}) {
            const std::string named = backup ? BackupNameFor(arg) : arg;
            const auto status = files.Status(named);
            if (!status || status->Kind != TFileKind::Regular) continue;
            if (!IsOwnStream(files, 2, named).value_or(false)) continue;
            return (backup ? TuneMessage::StreamIsTheBackup(StandardErrorName, arg)
                           : TuneMessage::StreamIsNamed(StandardErrorName, arg)) +
                   ": the errors would go into it";
        }
    }
    return std::nullopt;
}

}  // namespace

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
    CLI::App* command = app.add_subcommand(name, description);
    command->allow_windows_style_options(false);
    command->group("Commands");
    return command;
}

void AddFileArgument(CLI::App* command, std::string& file) {
    command->add_option("FILE", file, "vehicle file")->required()->check(Completes(TCompletion::File));
}

void AddCarArgument(CLI::App* command, const std::string& name, std::string& car) {
    command->add_option(name, car, "record index or internal name")->required()->check(Completes(TCompletion::Car));
}

void AddBackupFlag(CLI::App* command, bool& backup) {
    command->add_flag("--backup", backup, "copy FILE to its .bak file before writing");
}

std::unique_ptr<CLI::App> MakeCliApp(TCliRun& run) {
    auto app = std::make_unique<CLI::App>(
        "Lists, shows, changes, compares, exports, imports and checks the car values of a vehicle file.", ProgramName);
    // Options begin with "-" or "--" on Windows too: "/Users/me/cars.bin" and
    // "/h" are file names there as well (CLI11 reads "/x" as an option on Windows).
    app->allow_windows_style_options(false);
    app->set_version_flag("--version", std::string(ProgramName) + " " + OMBRELUX_VERSION);
    app->require_subcommand(1);
    app->get_formatter()->label("SUBCOMMAND", "COMMAND");
    app->footer(
        "CAR, FROM and TO are a 0-based record index or an internal name that names exactly one record.\n"
        "Numbers are read and written with \".\" as the decimal separator.\n"
        "Exit status: 0 done, 2 a wrong command line or a problem with a file, a car, a field or a value,\n"
        "130 a write stopped by Ctrl+C between two cars;\n"
        "diff and check: 0 same or clean, 1 different or warnings, 2 a wrong command line or any error.");
    for (const TAddCommand add : Commands) add(*app, run);
    return app;
}

int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    std::istringstream empty;
    return RunCli(std::move(args), empty, out, err);
}

int RunCli(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err,
           TFileSystem& files) {
    TCliRun run{in, out, err, files, {}, false, CliSuccess};
    const std::unique_ptr<CLI::App> made = MakeCliApp(run);
    CLI::App& app = *made;

    if (const std::optional<std::string> refusal = ErrorsIntoANamedFile(files, args)) {
        // Not a byte into the file: the terminal hears it, if there is one.
        std::ostringstream line;
        PrintError(line, *refusal);
        WriteToTerminal(line.str());
        return CliInputError;
    }
    if (IsUnknownCommand(app, args)) {
        PrintError(err, "unknown command \"" + args.front() + "\"; see --help");
        return CliUsageError;
    }
    // CLI11 takes the arguments last first.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() != 0) {
            PrintError(err, UsageProblem(app, error));
            return CliUsageError;
        }
        // --help and --version: their text is the output, checked as any other.
        app.exit(error, out, err);
    } catch (const ECliError& error) {
        PrintError(err, error.Message());
        run.Status = error.Status;
    } catch (const EInputError& error) {
        PrintError(err, error.Message());
        run.Status = CliInputError;
    } catch (const std::exception& error) {
        PrintError(err, run.File + ": " + error.what());
        run.Status = CliInputError;
    }
    out.flush();
    if (!out) {
        // A script must not take a missing report for "nothing was written".
        PrintError(err, run.Wrote ? "values were written to " + run.File + ", but the report could not be printed"
                                  : "unable to write the output");
        return CliInputError;
    }
    return run.Status;
}

}  // namespace ombrelux
