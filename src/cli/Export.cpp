// ombrelux-cli export: a tune document of the chosen cars.

#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "tune/TuneExport.h"

namespace ombrelux {

int ExportCommand(const std::string& path, const std::vector<std::string>& cars, const std::string& output, bool csv,
                  std::ostream& out, TFileSystem& files) {
    const TVehicleSession session(path, false, files);
    std::vector<int> indices;
    if (cars.empty()) {
        for (int index = 0; index < session.Editor.RecordCount(); ++index) indices.push_back(index);
    } else {
        for (const auto& car : cars) indices.push_back(session.FindCar(car));
    }
    const TTuneDocument document = ExportTune(session, indices);
    const std::string text = csv ? TuneCsvText(document) : TuneJsonText(document);
    if (output.empty() || output == StandardStream)
        out << text;
    else
        WriteTuneFile(session, output, text);
    return CliSuccess;
}

}  // namespace ombrelux
