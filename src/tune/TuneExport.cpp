#include "tune/TuneExport.h"

#include <map>

#include "data/Messages.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

TTuneCar TuneCar(const TVehicleSession& session, int index) {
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

TTuneDocument ExportTune(const TVehicleSession& session, const std::vector<int>& indices) {
    const std::string& path = session.Path;
    std::map<std::string, int> names;
    TTuneDocument document;
    for (const int index : indices) {
        const auto [earlier, added] = names.emplace(session.Name(index), index);
        if (!added) {
            const std::string name = "\"" + session.Name(index) + "\"";
            throw EInputError(earlier->second == index
                                  ? path + ": car " + std::to_string(index) + " is chosen twice"
                                  : path + ": records " + std::to_string(earlier->second) + " and " +
                                        std::to_string(index) + " are both named " + name +
                                        ", and a tune applies by name; choose one of them");
        }
        document.Cars.push_back(TuneCar(session, index));
    }
    return document;
}

void WriteTuneFile(const TVehicleSession& session, const std::string& output, const std::string& text) {
    TFileSystem& files = session.Files;
    const std::string& path = session.Path;
    if (files.SameFile(output, path))
        throw EInputError(output + " is the vehicle file itself; give the tune another name");
    if (files.SameFile(output, BackupNameFor(path)))
        throw EInputError(output + " is the backup of " + path + "; give the tune another name");
    if (!WriteOutputFile(files, output, text))
        throw EInputError(WithReason(OpenForWritingFailedMessage(output), files.LastError()));
}

}  // namespace ombrelux
