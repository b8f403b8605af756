#include "tune/TuneExport.h"

#include <map>

#include "data/Messages.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

TTuneCar TuneCar(const TVehicleSession& session, int index) {
    const TCarRecord& record = session.Record(index);
    TTuneCar car;
    car.Name = session.Name(index);
    car.Text = session.ListText(index);
    for (int field = 0; field < ValueFieldCount; ++field)
        car.Values[static_cast<std::size_t>(field)] = record.FloatAt(FieldRecordOffset(field));
    for (const int field : {RWDField, FWDField})
        car.Flags[static_cast<std::size_t>(field - ValueFieldCount)] = record.ByteAt(FieldRecordOffset(field));
    return car;
}

TTuneDocument ExportTune(const TVehicleSession& session, const std::vector<int>& indices) {
    const std::string& path = session.Path;
    std::map<std::string, int> names;
    TTuneDocument document;
    for (const int index : indices) {
        const auto [earlier, added] = names.emplace(session.Name(index), index);
        if (!added) {
            throw EInputError(earlier->second == index
                                  ? TuneMessage::CarChosenTwice(path, index)
                                  : TuneMessage::RecordsShareName(path, earlier->second, index, session.Name(index)));
        }
        document.AddCar(TuneCar(session, index));
    }
    return document;
}

void WriteTuneFile(const TVehicleSession& session, const std::string& output, const std::string& text) {
    TFileSystem& files = session.Files;
    const std::string& path = session.Path;
    // A check that cannot be made refuses the write as a match would.
    const auto refuseSame = [&](const std::string& kept, const std::string& message) {
        const auto same = files.SameFile(output, kept);
        if (!same) throw EInputError(WithReason(TuneMessage::OutputUnchecked(output, path), files.LastError()));
        if (*same) throw EInputError(message);
    };
    refuseSame(path, TuneMessage::OutputIsTheFile(output));
    refuseSame(BackupNameFor(path), TuneMessage::OutputIsTheBackup(output, path));
    switch (WriteOutputFile(files, output, text)) {
    case TWriteOutcome::Written:
        return;
    case TWriteOutcome::NotOpened:
        throw EInputError(WithReason(OpenForWritingFailedMessage(output), files.LastError()));
    case TWriteOutcome::NotWritten:
        throw EInputError(WithReason(WriteFailedMessage(output), files.LastError()));
    }
}

}  // namespace ombrelux
