// ombrelux-cli export: a tune document of the chosen cars.

#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/TuneDocument.h"
#include "edit/ValueText.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"

namespace ombrelux {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// A failed write never leaves half a document under the output's name.
void WriteDocumentFile(const std::string& output, const std::string& text) {
    if (!WriteFileReplacing(SystemFileSystem(), output, text))
        throw ECliError(CliInputError, OpenForWritingFailedMessage(output));
}

std::string CarTitle(const TCliSession& session, int index) {
    return "car " + std::to_string(index) + " (" + session.Name(index) + ")";
}

// A tune has no text for a value that is not finite, and its flags are 0 or
// 1: such a car is refused rather than written in a form import would not
// give back bit for bit.
TTuneCar TuneCar(const TCliSession& session, int index) {
    const CarRecord& record = session.Record(index);
    TTuneCar car;
    car.Name = session.Name(index);
    car.Text = session.ListText(index);
    for (int field = 0; field < ValueFieldCount; ++field) {
        const float value = record.FloatAt(FieldRecordOffset(field));
        if (!std::isfinite(value))
            throw ECliError(CliInputError, session.Path + ": " + CarTitle(session, index) + ": " +
                                               std::string(FieldName(field)) + " holds " +
                                               ValueText(TFieldClass::Decimal, value, Separator) +
                                               ", and a tune carries finite values only");
        car.Values[static_cast<std::size_t>(field)] = value;
    }
    for (const int field : {RWDField, FWDField}) {
        const std::uint8_t byte = record.ByteAt(FieldRecordOffset(field));
        if (byte > 1)
            throw ECliError(CliInputError, session.Path + ": " + CarTitle(session, index) + ": " +
                                               std::string(FieldName(field)) + " holds " + std::to_string(byte) +
                                               ", and a tune carries 0 or 1 only");
        car.Flags[static_cast<std::size_t>(field - ValueFieldCount)] = byte;
    }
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
    if (output.empty()) {
        out << text;
        return CliSuccess;
    }
    if (SameFile(output, path))
        throw ECliError(CliInputError, output + " is the vehicle file itself; give the tune another name");
    if (SameFile(output, BackupNameFor(path)))
        throw ECliError(CliInputError, output + " is the backup of " + path + "; give the tune another name");
    WriteDocumentFile(output, text);
    return CliSuccess;
}

}  // namespace ombrelux
