// ombrelux-cli check: the value warnings, as text or JSON.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "tune/ValueCheck.h"

namespace ombrelux {

namespace {

struct TCheckOptions {
    std::string File;
    bool Json = false;
};

// Gathers the warnings of all records before printing, so the exit status rests on their number
// alone and is the same for text and JSON.
int CheckCommand(const TCheckOptions& options, TCliRun& run) {
    const TVehicleSession session(options.File, false, run.Files);
    const std::vector<TValueWarning> warnings = CheckValues(session.Editor.Records());
    if (options.Json) {
        // Made an array from the start, since a default TJson is null: without warnings the output
        // is still a list.
        TJson list = TJson::array();
        for (const auto& warning : warnings) {
            TJson fields = TJson::array();
            for (const int field : warning.Fields) fields.push_back(FieldName(field));
            list.push_back({{"index", warning.Index},
                            {"name", session.Name(warning.Index)},
                            {"text", session.ListText(warning.Index)},
                            {"kind", warning.Kind},
                            {"fields", std::move(fields)},
                            {"message", warning.Message}});
        }
        WriteJson(run.Out, list);
    } else {
        for (const auto& warning : warnings) {
            // Two field names become "A,B"; a warning without fields leaves the column empty, but
            // its tabs stay.
            std::string fields;
            for (const int field : warning.Fields)
                fields += (fields.empty() ? "" : ",") + std::string(FieldName(field));
            // std::to_string keeps a locale of the stream from grouping the digits of the index.
            run.Out << std::to_string(warning.Index) << '\t' << EscapeControls(session.ListText(warning.Index)) << '\t'
                << fields << '\t' << warning.Message << '\n';
        }
    }
    return warnings.empty() ? CliSuccess : CliFindings;
}

}  // namespace

void AddCheckCommand(CLI::App& app, TCliRun& run) {
    // The parser fills these options after this function has returned; the callback set by
    // OnParsed holds a share of them, which keeps the bound members alive.
    auto options = std::make_shared<TCheckOptions>();
    CLI::App* command = AddCommand(app, "check", "Warnings about values the game is unlikely to take; writes nothing");
    AddFileArgument(command, options->File);
    command->add_flag("--json", options->Json, "a JSON array of the warnings");
    OnParsed(command, run, options, CheckCommand);
}

}  // namespace ombrelux
