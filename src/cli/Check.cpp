// ombrelux-cli check: the value warnings, as text or JSON.

#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "tune/ValueCheck.h"

namespace ombrelux {

int CheckCommand(const std::string& path, bool json, std::ostream& out, TFileSystem& files) {
    const TVehicleSession session(path, false, files);
    const std::vector<TValueWarning> warnings = CheckValues(session.Editor.Records());
    if (json) {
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
        WriteJson(out, list);
    } else {
        for (const auto& warning : warnings) {
            std::string fields;
            for (const int field : warning.Fields)
                fields += (fields.empty() ? "" : ",") + std::string(FieldName(field));
            out << std::to_string(warning.Index) << '\t' << EscapeControls(session.ListText(warning.Index)) << '\t'
                << fields << '\t' << warning.Message << '\n';
        }
    }
    return warnings.empty() ? CliSuccess : CliFindings;
}

}  // namespace ombrelux
