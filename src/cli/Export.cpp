// ombrelux-cli export: a tune document of the chosen cars.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/TuneDocument.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"

namespace ombrelux {

namespace {

// A failed write never leaves half a document under the output's name.
void WriteDocumentFile(const std::string& output, const std::string& text) {
    TFileSystem& files = SystemFileSystem();
    if (!WriteOutputFile(files, output, text))
        throw ECliError(CliInputError, WithReason(OpenForWritingFailedMessage(output), files.LastError()));
}

// The car as the file holds it: every value by its bits, each flag byte.
TTuneCar TuneCar(const TCliSession& session, int index) {
    const CarRecord& record = session.Record(index);
    TTuneCar car;
    car.Name = session.Name(index);
    car.Text = session.ListText(index);
    for (int field = 0; field < ValueFieldCount; ++field)
        car.Values[static_cast<std::size_t>(field)] = record.FloatAt(FieldRecordOffset(field));
    for (const int field : {RWDField, FWDField})
        car.Flags[static_cast<std::size_t>(field - ValueFieldCount)] = record.ByteAt(FieldRecordOffset(field));
    return car;
}

}  // namespace

int ExportCommand(const std::string& path, const std::vector<std::string>& cars, const std::string& output, bool csv,
                  std::ostream& out) {
    const TCliSession session(path, false);
    std::vector<int> indices;
    if (cars.empty()) {
        for (int index = 0; index < session.Editor.RecordCount(); ++index) indices.push_back(index);
    } else {
        for (const auto& car : cars) indices.push_back(session.FindCar(car));
    }

    // Import finds the cars by name, so no name may stand in the tune twice.
    std::map<std::string, int> names;
    TTuneDocument document;
    for (const int index : indices) {
        const auto [earlier, added] = names.emplace(session.Name(index), index);
        if (!added) {
            const std::string name = "\"" + session.Name(index) + "\"";
            throw ECliError(CliInputError, earlier->second == index
                                               ? path + ": car " + std::to_string(index) + " is chosen twice"
                                               : path + ": records " + std::to_string(earlier->second) + " and " +
                                                     std::to_string(index) + " are both named " + name +
                                                     ", and a tune applies by name; choose one of them");
        }
        document.Cars.push_back(TuneCar(session, index));
    }
    const std::string text = csv ? TuneCsvText(document) : TuneJsonText(document);
    if (output.empty() || output == StandardStream) {
        out << text;
        return CliSuccess;
    }
    TFileSystem& files = SystemFileSystem();
    if (files.SameFile(output, path))
        throw ECliError(CliInputError, output + " is the vehicle file itself; give the tune another name");
    if (files.SameFile(output, BackupNameFor(path)))
        throw ECliError(CliInputError, output + " is the backup of " + path + "; give the tune another name");
    WriteDocumentFile(output, text);
    return CliSuccess;
}

}  // namespace ombrelux
