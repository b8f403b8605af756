#include "tune/TuneExport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "data/CarNames.h"
#include "data/Messages.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

namespace {

// The car of `record` under its name and list text as UTF-8.
TTuneCar TuneCar(const TCarRecord& record, std::string name, std::string text) {
    TTuneCar car;
    car.Name = std::move(name);
    car.Text = std::move(text);
    for (int field = 0; field < ValueFieldCount; ++field)
        car.Values[static_cast<std::size_t>(field)] = record.FloatAt(FieldRecordOffset(field));
    for (const int field : {RWDField, FWDField})
        car.Flags[static_cast<std::size_t>(field - ValueFieldCount)] = record.ByteAt(FieldRecordOffset(field));
    return car;
}

}  // namespace

TTuneCar TuneCar(const TVehicleSession& session, int index) {
    return TuneCar(session.Record(index), session.Name(index), session.ListText(index));
}

namespace {

// A car as export takes it from a record named `internalName` (its bytes in
// the file), every value `value` and both flags 255, the widest byte; with
// no value, the name and list text alone.
TTuneCar AnyCar(std::string_view internalName, std::optional<float> value) {
    TCarRecord record;
    for (int field = 0; field < ValueFieldCount; ++field) record.SetFloat(FieldRecordOffset(field), value.value_or(0));
    for (const int field : {RWDField, FWDField}) record.SetByte(FieldRecordOffset(field), 255);
    TTuneCar car = TuneCar(record, Windows1250ToUtf8(internalName), Windows1250ToUtf8(DisplayName(internalName)));
    if (!value) {
        car.Values = {};
        car.Flags = {};
    }
    return car;
}

using TTuneWriter = std::string (*)(const TTuneDocument&);

std::size_t TextSize(TTuneWriter write, std::initializer_list<TTuneCar> cars) {
    TTuneDocument document;
    for (const TTuneCar& car : cars) document.AddCar(car);
    return write(document).size();
}

// What a writer gives for no car, for one car and for each car more, each car
// the widest it can make. A car's share is the sum of independent parts: its
// name with its list text, and each value's text, the same for every field.
// Each name byte is written as a character of its own, so the widest name is
// one byte 32 times over, unless a name of the car table, with its longer
// list text, is wider; the widest value is the widest of the forms values
// are written in.
struct TWriterBound {
    std::size_t Empty;
    std::size_t One;
    std::size_t EachMore;

    explicit TWriterBound(TTuneWriter write) {
        const float values[] = {
            std::bit_cast<float>(0xffc00001u),  // a NaN written by its bits
            -std::numeric_limits<float>::infinity(),
            // The widest whole number that JSON writes as an integer (from 9e18
            // on it writes an exponent), 20 characters.
            -std::nextafter(9.0e18f, 0.0f),
            // -1.00000075e-36: a sign, 9 digits and a two-digit exponent, the
            // most that the shortest text of a float takes, 15 characters.
            std::bit_cast<float>(0x83aa242du),
        };
        // The first of the widest.
        const auto widest = [&](const auto& candidates, const auto& car) {
            auto chosen = *std::begin(candidates);
            std::size_t chosenSize = 0;
            for (const auto& candidate : candidates) {
                const std::size_t size = TextSize(write, {car(candidate)});
                if (size > chosenSize) {
                    chosen = candidate;
                    chosenSize = size;
                }
            }
            return chosen;
        };
        const float widestValue = widest(values, [](float value) { return AnyCar("a", value); });
        std::vector<std::string> names;
        for (int byte = 1; byte < 256; ++byte) names.emplace_back(InternalNameSize, static_cast<char>(byte));
        for (const TCarName& car : CarNameTable) names.emplace_back(car.Internal);
        const std::string widestName =
            widest(names, [](const std::string& name) { return AnyCar(name, std::nullopt); });
        const TTuneCar car = AnyCar(widestName, widestValue);
        Empty = TextSize(write, {});
        One = TextSize(write, {car});
        EachMore = TextSize(write, {car, car}) - One;
    }

    std::uint64_t Size(std::uint64_t cars) const { return cars == 0 ? Empty : One + (cars - 1) * EachMore; }
};

}  // namespace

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

std::uint64_t LargestTuneSize(std::int64_t carCount) {
    static const TWriterBound json(TuneJsonText);
    static const TWriterBound csv(TuneCsvText);
    const auto cars = static_cast<std::uint64_t>(std::max<std::int64_t>(carCount, 0));
    return std::max(json.Size(cars), csv.Size(cars));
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
