// ombrelux-cli export: a tune document of the chosen cars.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "tune/TuneExport.h"

namespace ombrelux {

namespace {

struct TExportOptions {
    std::string File;
    std::vector<std::string> Cars;  // all when none is named
    std::string Output;             // empty or "-": the standard output
    bool Csv = false;
};

// Collects record indices, turns them into one document and writes it as a single text, to the
// stream or to a file.
int ExportCommand(const TExportOptions& options, TCliRun& run) {
    const TVehicleSession session(options.File, false, run.Files, TPrinted::Tune);
    std::vector<int> indices;
    if (options.Cars.empty()) {
        // A file of 3 records gives 0, 1, 2; one without records gives an empty list.
        for (int index = 0; index < session.Editor.RecordCount(); ++index) indices.push_back(index);
    } else {
        // Indices keep the order of the command line. FindCar can throw EInputError, which ends
        // the command before any output.
        for (const auto& car : options.Cars) indices.push_back(session.FindCar(car));
    }
    const TTuneDocument document = ExportTune(session, indices);
    // The whole text exists before an output is touched, so a failure while building it leaves an
    // existing file as it was.
    const std::string text = options.Csv ? TuneCsvText(document) : TuneJsonText(document);
    if (options.Output.empty() || options.Output == StandardStream) {
        run.Out << text;
    } else {
        // An output named /dev/stdout is written straight into the descriptor,
        // after whatever the stream holds.
        run.Out.flush();
        WriteTuneFile(session, options.Output, text);
    }
    return CliSuccess;
}

}  // namespace

void AddExportCommand(CLI::App& app, TCliRun& run) {
    // Shared for the same reason as in AddDiffCommand: parsing writes into it later.
    auto options = std::make_shared<TExportOptions>();
    CLI::App* command =
        AddCommand(app, "export", "A tune document of the chosen cars (all by default), JSON or CSV");
    AddFileArgument(command, options->File);
    // Not marked as required: with no CAR given the list stays empty, which ExportCommand takes as
    // every car.
    command->add_option("CAR", options->Cars, "record index or internal name")->check(Completes(TCompletion::Car));
    command
        ->add_option("-o,--output", options->Output,
                     "write the document to this file instead of the standard output (\"-\"); a link is followed, "
                     "a device or a pipe is written into")
        ->type_name("OUT")
        ->check(Completes(TCompletion::File));
    command->add_flag("--csv", options->Csv, "CSV: a header row, then one row per car");
    OnParsed(command, run, options, ExportCommand);
}

}  // namespace ombrelux
