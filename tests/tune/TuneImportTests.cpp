#include "tune/TuneImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"
#include "tune/TuneExport.h"
#include "tune/TuneText.h"

namespace ombrelux {
namespace {

using test::TVehicleFileBuilder;

class TuneImportTest : public ::testing::Test {
protected:
    TuneImportTest() {
        for (const char* name : {"alfa", "bmw", "twin", "twin"}) Builder.AddCar(name);
        Builder.Save(Path);
    }

    // The message of the EInputError that `action` throws.
    template <typename TAction>
    static std::string InputError(TAction action) {
        try {
            action();
        } catch (const EInputError& error) {
            return error.Message();
        }
        return "no error";
    }

    test::TTempDir Dir;
    const std::string Path = Dir.File("cars.bin");
    TVehicleFileBuilder Builder;
    // Room for every text here.
    const TTuneLimit Roomy{std::size_t{1} << 20, Path};
};

// Every car must name exactly one record; all that do not are told at once,
// before anything is planned. An unknown field never reaches the plan.
TEST_F(TuneImportTest, PlanningRefusesEveryCarThatNamesNoRecordOrSeveral) {
    const TVehicleSession session(Path, false, SystemFileSystem());
    const TTuneDocument document = ParseTuneText("name,Weight\r\nalfa,1\r\nnone,2\r\ntwin,3\r\n", "tune.csv", Roomy);
    EXPECT_EQ(InputError([&] { PlanTune(session, document, "tune.csv"); }),
              Path + ": 2 cars of tune.csv name no car or more than one: \"none\" (line 3 of tune.csv) names no car; "
                     "\"twin\" (line 4 of tune.csv) names 2 records (2, 3); nothing was written");
    EXPECT_EQ(InputError([&] { ParseTuneText("name,Weight,Speed\r\nalfa,1,2\r\n", "tune.csv", Roomy); }),
              "tune.csv: line 1, column 3: unknown field \"Speed\"");
}

// A tune file is read as it is parsed; past the largest tune of the vehicle
// file it is too large, even when its first bytes are no tune already. (The
// files are sparse: their zeros take no room on the disk.)
TEST_F(TuneImportTest, AFileIsTooLargePastTheLimitWhateverItHolds) {
    const TTuneLimit limit = TuneLimit(TVehicleSession(Path, false, SystemFileSystem()));
    ASSERT_EQ(limit.Size, LargestTuneSize(4));
    const std::string tune = Dir.File("large.json");
    test::WriteFileBytes(tune, {'{', 'x'});
    const std::string notATune = InputError([&] { ParseTuneText("{x", tune, limit); });
    ASSERT_NE(notATune.find("syntax error"), std::string::npos) << notATune;
    for (const std::size_t size : {limit.Size, limit.Size + 1}) {
        std::filesystem::resize_file(tune, size);
        const std::string tooLarge =
            tune + ": larger than any tune of " + Path + " (at most " + std::to_string(limit.Size) + " bytes)";
        EXPECT_EQ(InputError([&] { ReadTuneFile(SystemFileSystem(), tune, limit); }),
                  size > limit.Size ? tooLarge : notATune);
    }
}

// However many cars name no record or several, the refusal is one line: it
// counts them and shows the first ten in the order of the document, each in
// its own words.
TEST_F(TuneImportTest, RefusalCountsTheUnmatchedCarsAndShowsTheFirstTen) {
    const TVehicleSession session(Path, false, SystemFileSystem());
    for (const int unknown : {9, 10, 600}) {
        std::string csv = "name\r\ntwin\r\nalfa\r\n";
        for (int car = 0; car < unknown; ++car) csv += "ghost" + std::to_string(car) + "\r\n";
        const TTuneDocument document = ParseTuneText(csv, "t.csv", Roomy);

        std::string expected = Path + ": " + std::to_string(unknown + 1) + " cars of t.csv name no car or more "
                                      "than one: \"twin\" (line 2 of t.csv) names 2 records (2, 3)";
        for (int car = 0; car < std::min(unknown, 9); ++car)
            expected +=
                "; \"ghost" + std::to_string(car) + "\" (line " + std::to_string(car + 4) + " of t.csv) names no car";
        if (unknown > 9) expected += "; and " + std::to_string(unknown - 9) + " more";
        EXPECT_EQ(InputError([&] { PlanTune(session, document, "t.csv"); }), expected + "; nothing was written");
    }
}

// A change is planned where the stored bits differ, also where the numbers
// compare equal (-0 and 0) and not where they compare unequal with the same
// bits (a NaN); each planned record differs from the loaded one in its field only.
TEST_F(TuneImportTest, PlanningTakesTheFieldsWhoseStoredBitsDiffer) {
    const int weight = *FindField("Weight");
    const int idle = *FindField("IdleRPM");
    const int gears = *FindField("Gears");
    Builder.SetFloat(1, FieldRecordOffset(weight), 0.0f);
    Builder.SetFloat(1, FieldRecordOffset(idle), std::bit_cast<float>(0x7fc00000u));
    Builder.Save(Path);
    const TVehicleSession session(Path, false, SystemFileSystem());
    TTuneCar car;
    car.Name = "bmw";
    car.Values[static_cast<std::size_t>(weight)] = -0.0f;
    car.Values[static_cast<std::size_t>(idle)] = std::bit_cast<float>(0x7fc00000u);
    car.Values[static_cast<std::size_t>(gears)] = session.Record(1).FloatAt(FieldRecordOffset(gears));
    car.Flags = {session.Record(1).ByteAt(FieldRecordOffset(RWDField)), std::uint8_t{7}};
    TTuneDocument document;
    document.AddCar(car);

    const std::vector<TTuneChange> changes = PlanTune(session, document, "tune");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Index, 1);
    EXPECT_EQ(changes[0].Field, weight);
    EXPECT_EQ(changes[0].Value, 0x80000000u);
    EXPECT_EQ(changes[1].Field, FWDField);
    EXPECT_EQ(changes[1].Value, 7u);
    for (const auto& change : changes) {
        TCarRecord expected = session.Record(1);
        const auto offset = static_cast<std::size_t>(FieldRecordOffset(change.Field));
        const std::size_t width = change.Field < ValueFieldCount ? 4 : 1;
        const TCarRecord after = change.Applied(session.Record(1));
        std::memcpy(expected.Bytes.data() + offset, after.Bytes.data() + offset, width);
        EXPECT_EQ(after.Bytes, expected.Bytes) << change.Field;
    }
}

// The file afterwards is the file before with the planned bytes in place,
// written in file order whatever the order of the document, and the listener
// hears of each change with its record as it was before the tune.
TEST_F(TuneImportTest, ApplyingWritesExactlyThePlannedBytes) {
    const std::vector<std::uint8_t> before = test::ReadFileBytes(Path);
    TVehicleSession session(Path, false, SystemFileSystem());
    const TTuneDocument document =
        ParseTuneText("name,Weight,Gears,RWDonoff\r\nbmw,1234.5,,0\r\nalfa,,6,\r\n", "t", Roomy);
    const std::vector<TTuneChange> changes = PlanTune(session, document, "t");
    ASSERT_EQ(changes.size(), 3u);

    std::vector<std::uint8_t> expected = before;
    for (const auto& change : changes) {
        const std::int64_t at = session.FileOffset(change.Index, change.Field);
        const auto offset = static_cast<std::size_t>(FieldRecordOffset(change.Field));
        const std::size_t width = change.Field < ValueFieldCount ? 4 : 1;
        const TCarRecord after = change.Applied(session.Record(change.Index));
        std::memcpy(expected.data() + at, after.Bytes.data() + offset, width);
    }
    const std::vector<TCarRecord> loaded = session.Editor.Records();
    std::vector<std::pair<int, int>> heard;
    const auto outcome = ApplyTune(session, changes, [&](const TTuneChange& change, const TCarRecord& was) {
        heard.emplace_back(change.Index, change.Field);
        EXPECT_EQ(was.Bytes, loaded[static_cast<std::size_t>(change.Index)].Bytes);
    });
    EXPECT_EQ(outcome, TApplyOutcome::Written);
    EXPECT_EQ(test::ReadFileBytes(Path), expected);
    const std::vector<std::pair<int, int>> planned = {
        {0, *FindField("Gears")}, {1, *FindField("Weight")}, {1, RWDField}};
    EXPECT_EQ(heard, planned);
    for (const int index : {0, 1}) {
        const auto* stored = expected.data() + session.RecordOffset(index);
        EXPECT_TRUE(std::equal(stored, stored + CarRecordSize, session.Record(index).Bytes.begin())) << index;
    }
}

// Fields that lie side by side in the record go in with one write, and no
// byte between fields is written: Weight, MaxSpeedKMH and GearSpeedFactor
// (record offsets 44, 48, 52) are one write, Wheelbase (136) and the flag
// FWDonoff (428) one each.
TEST_F(TuneImportTest, NeighbouringFieldsAreOneWriteAndNothingBetweenThemIsWritten) {
    const std::vector<std::uint8_t> before = test::ReadFileBytes(Path);
    test::TFaultyFileSystem files;
    TVehicleSession session(Path, false, files);
    const TTuneDocument document = ParseTuneText(
        "name,Wheelbase,Weight,GearSpeedFactor,MaxSpeedKMH,FWDonoff\r\nbmw,301.5,1500,2.5,250,7\r\n", "t", Roomy);
    const std::vector<TTuneChange> changes = PlanTune(session, document, "t");
    ASSERT_EQ(changes.size(), 5u);
    files.Log.clear();
    std::vector<int> heard;
    EXPECT_EQ(ApplyTune(session, changes, [&](const TTuneChange& change, const TCarRecord&) { heard.push_back(change.Field); }),
              TApplyOutcome::Written);
    EXPECT_EQ(std::count(files.Log.begin(), files.Log.end(), "write"), 3);
    std::vector<int> planned;
    for (const auto& change : changes) planned.push_back(change.Field);
    EXPECT_EQ(heard, planned) << "heard in the order of the plan";

    const std::vector<std::uint8_t> after = test::ReadFileBytes(Path);
    const std::size_t car = static_cast<std::size_t>(session.RecordOffset(1));
    std::vector<std::uint8_t> expected = before;
    for (const auto& [offset, value] : std::vector<std::pair<std::size_t, float>>{
             {44, 1500.0f}, {48, 250.0f}, {52, 2.5f}, {136, 301.5f}}) {
        const auto bytes = Float32Bytes(value);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(car + offset));
    }
    expected[car + 428] = 7;
    EXPECT_EQ(after, expected);
    const auto* stored = after.data() + car;
    EXPECT_TRUE(std::equal(stored, stored + CarRecordSize, session.Record(1).Bytes.begin()));
}

// A comparison of the output with the vehicle file or its backup that cannot
// be made refuses the write, with the system's reason; the output is not made.
TEST_F(TuneImportTest, ExportRefusesTheOutputWhenItCannotTellItFromTheVehicleFileOrItsBackup) {
    const std::string output = Dir.File("tune.json");
    for (const int check : {1, 2}) {
        test::TFaultyFileSystem files;
        const TVehicleSession session(Path, false, files);
        files.FailAt = files.Operations + check;
        EXPECT_EQ(InputError([&] { WriteTuneFile(session, output, "{}"); }),
                  "unable to tell whether " + output + " is " + Path + " or its backup: Input/output error")
            << check;
        EXPECT_EQ(files.Log.back(), "!same") << check;
        EXPECT_FALSE(std::filesystem::exists(output)) << check;
    }
}

}  // namespace
}  // namespace ombrelux
