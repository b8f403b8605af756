/*
 * Checks what the diff command reports, as text, as JSON and by its exit status, for pairs of
 * vehicle files whose differences are known. A test saves Builder's file at Path, keeps a copy at
 * OldPath with KeepAsOld, then changes Path through the set command, an altered Builder or a
 * second one. KeepAsOld copies what is on disk, so it belongs after Save and before the change.
 * Records are paired by index, and within a pair the fields are told apart from the name, the
 * length and the other bytes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "cli/Cli.h"

namespace ombrelux {
namespace {

using test::RunTool;
using test::TRun;
using test::TVehicleFileBuilder;
using Bytes = test::Bytes;

// Adds a second path in the fixture's temporary directory. The initialiser of OldPath reads Dir,
// which is a member of the base class and therefore already built.
class DiffTest : public test::TCliFixture {
protected:
    // The file as it stands, kept as the old side.
    void KeepAsOld() { test::WriteFileBytes(OldPath, File()); }

    const std::string OldPath = Dir.File("old.bin");
};

TEST_F(DiffTest, AFileChangedBySetDiffersInExactlyTheFieldsSet) {
    Save();
    KeepAsOld();
    // Two separate commands touch two records, so the report has to keep them apart and in index
    // order. Car 0 is left alone and must not appear.
    ASSERT_EQ(RunTool({"set", Path, "alfa", "Weight=1300", "Wheelbase=4.25", "FWDonoff=0"}).Status, CliSuccess);
    ASSERT_EQ(RunTool({"set", Path, "2", "HitPoints=5"}).Status, CliSuccess);

    const TRun run = RunTool({"diff", OldPath, Path});
    EXPECT_EQ(run.Status, CliFindings) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out,
              "1\tCaesar 8C 2300 Racing (alfa)\tWeight\t1389 -> 1300\t1389.0375 -> 1300\n"
              "1\tCaesar 8C 2300 Racing (alfa)\tWheelbase\t4.1625 -> 4.25\t4.1625 -> 4.25\n"
              "1\tCaesar 8C 2300 Racing (alfa)\tFWDonoff\tchecked -> unchecked\t1 -> 0\n"
              "2\tcustom\tHitPoints\t1125 -> 5\t1125 -> 5\n");

    const TRun json = RunTool({"diff", OldPath, Path, "--json"});
    EXPECT_EQ(json.Status, CliFindings) << json.Err;
    const auto diff = nlohmann::json::parse(json.Out);
    EXPECT_EQ(diff["old"], OldPath);
    EXPECT_EQ(diff["new"], Path);
    EXPECT_EQ(diff["same"], false);
    EXPECT_FALSE(diff.contains("header"));
    EXPECT_FALSE(diff.contains("trailer"));
    ASSERT_EQ(diff["records"].size(), 2u);
    const auto& alfa = diff["records"][0];
    EXPECT_EQ(alfa["index"], 1);
    EXPECT_EQ(alfa["old"],
              nlohmann::json({{"name", "alfa"}, {"text", "Caesar 8C 2300 Racing (alfa)"}, {"length", 1780}}));
    // Name, text and length are untouched by set, so both sides are described alike; otherBytes of
    // 0 shows in addition that set wrote nothing outside the fields.
    EXPECT_EQ(alfa["new"], alfa["old"]);
    EXPECT_EQ(alfa["otherBytes"], 0);
    ASSERT_EQ(alfa["fields"].size(), 3u);
    EXPECT_EQ(alfa["fields"][0],
              nlohmann::json({{"name", "Weight"},
                              {"class", "integer"},
                              {"old", {{"text", "1389"}, {"value", 1389.0375}, {"bits", "44ada133"}}},
                              {"new", {{"text", "1300"}, {"value", 1300}, {"bits", "44a28000"}}}}));
    EXPECT_EQ(alfa["fields"][1]["name"], "Wheelbase");
    EXPECT_EQ(alfa["fields"][1]["class"], "decimal");
    EXPECT_EQ(alfa["fields"][2], nlohmann::json({{"name", "FWDonoff"},
                                                 {"class", "flag"},
                                                 {"old", {{"checked", true}, {"value", 1}, {"bits", "01"}}},
                                                 {"new", {{"checked", false}, {"value", 0}, {"bits", "00"}}}}));
    EXPECT_EQ(diff["records"][1]["fields"][0]["name"], "HitPoints");
}

TEST_F(DiffTest, SameFilesExitWithZeroAndPrintNothing) {
    Save();
    KeepAsOld();
    const TRun run = RunTool({"diff", OldPath, Path});
    EXPECT_EQ(run.Status, CliSuccess);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
    // The text form prints nothing for equal files, but the JSON form still gives a complete
    // object, with same set to true and an empty list of records.
    const auto json = nlohmann::json::parse(RunTool({"diff", OldPath, Path, "--json"}).Out);
    EXPECT_EQ(json["same"], true);
    EXPECT_EQ(json["records"], nlohmann::json::array());
}

// Builds a float from an exact pattern, which is how the tests get NaNs that differ in sign or
// payload.
float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// A value whose texts do not change is still a difference; where the two
// texts are equal, each shows its bits.
TEST_F(DiffTest, ValuesAreComparedByTheirStoredBitsAndBitsTheTextsHideAreShown) {
    // These are values that comparison as floats would get wrong: 0 and -0 compare equal, while a
    // NaN is unequal even to itself. The NaNs differ from the later 7fc00000 in payload, in the
    // quiet bit and in sign.
    Builder.SetFloat(0, 88, 0.0f)
        .SetFloat(0, 108, FromBits(0x7fc00001))
        .SetFloat(0, 112, FromBits(0x7f800001))
        .SetFloat(0, 120, FromBits(0xffc00000));
    Save();
    KeepAsOld();
    Builder.SetFloat(0, 44, 1234.75f)
        .SetFloat(0, 88, -0.0f)
        .SetFloat(0, 136, -0.0f)
        .SetFloat(0, 172, 0.0f)
        .SetFloat(0, 108, FromBits(0x7fc00000))
        .SetFloat(0, 112, FromBits(0x7fc00000))
        .SetFloat(0, 120, FromBits(0x7fc00000))
        .SetByte(0, 428, 2);
    Save();
    const TRun run = RunTool({"diff", OldPath, Path});
    EXPECT_EQ(run.Status, CliFindings) << run.Err;
    // The display and value columns decide on their own whether to add bits. Weight shows 1234 on
    // both sides and needs them there, but 1234.7 and 1234.75 already differ. For the flag the
    // value column alone, 0 -> 2, tells the change, and no bits are added.
    EXPECT_EQ(run.Out,
              "0\tBolt Ace Coupe (fordtco)\tWeight\t1234 (449a5666) -> 1234 (449a5800)\t1234.7 -> 1234.75\n"
              "0\tBolt Ace Coupe (fordtco)\tHitPoints\t0 (00000000) -> 0 (80000000)\t0 -> -0\n"
              "0\tBolt Ace Coupe (fordtco)\tTurnRadius\t6.5 -> 0\t6.5 -> 0\n"
              "0\tBolt Ace Coupe (fordtco)\tWheelbase\t3.7 -> 0\t3.7 -> -0\n"
              "0\tBolt Ace Coupe (fordtco)\tDownForceFront\tNAN (7fc00001) -> NAN (7fc00000)\t"
              "nan (7fc00001) -> nan (7fc00000)\n"
              "0\tBolt Ace Coupe (fordtco)\tDownForceRear\tNAN (7f800001) -> NAN (7fc00000)\t"
              "nan (7f800001) -> nan (7fc00000)\n"
              "0\tBolt Ace Coupe (fordtco)\tGears\tNAN (ffc00000) -> NAN (7fc00000)\tnan (ffc00000) -> nan (7fc00000)\n"
              "0\tBolt Ace Coupe (fordtco)\tFWDonoff\tunchecked -> unchecked\t0 -> 2\n");
}

TEST_F(DiffTest, RecordsInOneFileOnlyAreListedWithTheirFile) {
    Save();
    KeepAsOld();
    Builder.AddCar("extra");
    Save();
    const TRun grown = RunTool({"diff", OldPath, Path});
    EXPECT_EQ(grown.Status, CliFindings);
    EXPECT_EQ(grown.Out, "3\textra\tonly in\t" + Path + "\n");
    // With the arguments swapped the line is the same: it names the file that holds the record,
    // whichever side that is. The different record counts are not reported as a header change.
    const TRun shrunk = RunTool({"diff", Path, OldPath});
    EXPECT_EQ(shrunk.Status, CliFindings);
    EXPECT_EQ(shrunk.Out, "3\textra\tonly in\t" + Path + "\n");

    const auto json = nlohmann::json::parse(RunTool({"diff", OldPath, Path, "--json"}).Out);
    ASSERT_EQ(json["records"].size(), 1u);
    EXPECT_EQ(json["records"][0],
              nlohmann::json(
                  {{"index", 3}, {"old", nullptr}, {"new", {{"name", "extra"}, {"text", "extra"}, {"length", 1780}}}}));
}

// Bytes outside the fields are counted as far as both records go; the name,
// the length, the header and the bytes after the last record are told apart.
TEST_F(DiffTest, OtherBytesNamesLengthsHeaderAndTrailerAreReported) {
    Builder.SetTrailer({1, 2, 3});
    Save();
    KeepAsOld();

    // The second builder changes one thing per place: the name of record 1, the length of record
    // 2, the header and the trailer. The header value 0x04050607 is stored low byte first and so
    // is reported as 07060504.
    TVehicleFileBuilder changed;
    changed.AddCar("fordtco");
    changed.AddCar("beta");
    changed.AddCar("custom", 1800);
    changed.SetHeaderBytes(0x04050607).SetTrailer({1, 9, 3, 4});
    changed.Save(Path);
    // The loop below flips bits at four offsets of record 0, and XOR with 0xFF cannot leave a byte
    // as it was, hence the count of 4. A change in the name's padding counts there too, because
    // the name itself still reads the same.
    Bytes bytes = File();
    // Record 0: the gap before Weight, past the part held in memory, its last
    // byte, and the name's padding.
    for (const std::size_t offset : {40, 600, 1783, 4 + 20}) bytes[8 + offset] ^= 0xFF;
    test::WriteFileBytes(Path, bytes);

    const TRun run = RunTool({"diff", OldPath, Path});
    EXPECT_EQ(run.Status, CliFindings) << run.Err;
    // Just the common part is compared byte by byte: the 20 extra bytes of record 2 show up as a
    // length alone, and the trailers 1 2 3 and 1 9 3 4 give one differing byte besides the change
    // of size.
    EXPECT_EQ(run.Out,
              "file\theader\t03020100 -> 07060504\n"
              "0\tBolt Ace Coupe (fordtco)\tother bytes\t4\n"
              "1\tCaesar 8C 2300 Racing (alfa)\tname\talfa -> beta\n"
              "2\tcustom\tlength\t1780 -> 1800\n"
              "file\ttrailing bytes\t3 -> 4\n"
              "file\tother bytes\t1\n");

    const auto json = nlohmann::json::parse(RunTool({"diff", OldPath, Path, "--json"}).Out);
    EXPECT_EQ(json["header"], nlohmann::json({{"old", "03020100"}, {"new", "07060504"}}));
    EXPECT_EQ(json["trailer"], nlohmann::json({{"old", 3}, {"new", 4}, {"otherBytes", 1}}));
    EXPECT_EQ(json["records"][0]["otherBytes"], 4);
    EXPECT_EQ(json["records"][1]["new"]["name"], "beta");
    EXPECT_EQ(json["records"][2]["new"]["length"], 1800);
}

// diff gives 1 for files that differ, so every failure is 2.
TEST_F(DiffTest, ErrorsExitWithTwo) {
    Save();
    // A file that cannot be opened, a missing argument and an option diff does not take have to
    // end alike, so that a script can tell them from a status of 1.
    ExpectError(RunTool({"diff", Path, Dir.File("none.bin")}), CliInputError, "missing file");
    ExpectError(RunTool({"diff", Path}), CliInputError, "one file");
    ExpectError(RunTool({"diff", Path, Path, "--backup"}), CliInputError, "unknown option");
    // Here the old side is malformed and the new one valid; the message has to name the file at
    // fault.
    Builder.SetCount(-1);
    Builder.Save(OldPath);
    const TRun malformed = RunTool({"diff", OldPath, Path});
    ExpectError(malformed, CliInputError, "malformed");
    EXPECT_NE(malformed.Err.find("invalid vehicle file " + OldPath), std::string::npos) << malformed.Err;
}

}  // namespace
}  // namespace ombrelux
