#pragma once

// The commands of ombrelux-cli. Each adds itself to the application with
// its own options and a callback that runs it when it is the command given.
// Errors are thrown as ECliError (CliOutput.h) or EInputError (tune/TuneText.h).

#include <iosfwd>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/Cli.h"
#include "cli/CliCompletion.h"
#include "platform/FileSystem.h"

namespace ombrelux {

// What the command given shares with the run that parsed it.
struct TCliRun {
    std::istream& In;
    std::ostream& Out;
    std::ostream& Err;
    TFileSystem& Files;
    std::string File;    // the command's vehicle file, named in front of an unforeseen error
    bool Wrote = false;  // a value reached the file
    int Status = CliSuccess;
};

using TAddCommand = void (*)(CLI::App& app, TCliRun& run);

// The application RunCli parses with: every command with its options and
// arguments, each running into `run` once parsed. The shell completions are
// made from it (tools/MakeCompletions.cpp).
std::unique_ptr<CLI::App> MakeCliApp(TCliRun& run);

void AddListCommand(CLI::App& app, TCliRun& run);
void AddShowCommand(CLI::App& app, TCliRun& run);
void AddFieldsCommand(CLI::App& app, TCliRun& run);
void AddSetCommand(CLI::App& app, TCliRun& run);
void AddCopyCommand(CLI::App& app, TCliRun& run);
void AddDiffCommand(CLI::App& app, TCliRun& run);
void AddExportCommand(CLI::App& app, TCliRun& run);
void AddImportCommand(CLI::App& app, TCliRun& run);
void AddRestoreCommand(CLI::App& app, TCliRun& run);
void AddCheckCommand(CLI::App& app, TCliRun& run);

// A command of the "Commands" group of the help.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description);
// The required arguments every command words alike.
void AddFileArgument(CLI::App* command, std::string& file);
void AddCarArgument(CLI::App* command, const std::string& name, std::string& car);
void AddBackupFlag(CLI::App* command, bool& backup);

// Runs `body` on the options once the command is parsed; its result is the
// exit status.
template <class TOptions>
void OnParsed(CLI::App* command, TCliRun& run, std::shared_ptr<TOptions> options,
              int (*body)(const TOptions& options, TCliRun& run)) {
    command->callback([&run, options, body] {
        if constexpr (requires { options->File; }) run.File = options->File;
        run.Status = body(*options, run);
    });
}

}  // namespace ombrelux
