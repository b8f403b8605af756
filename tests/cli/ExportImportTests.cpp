/*
 * Runs the export and import commands on vehicle files built in a test folder, then checks exit
 * status, printed text and the bytes on disk. A typical test shapes records through the fixture's
 * Builder, writes them with Save(), notes the bytes with File(), and then imports a tune made by
 * Export or by WriteText. Changes made through Builder reach the disk at the next Save(), so
 * File() has to come after it. Files are compared as bytes, because as floats a NaN differs from
 * itself and -0 equals 0.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "cli/Cli.h"
#include "data/FieldCatalogue.h"
#include "data/VehicleFormat.h"
#include "tune/TuneExport.h"
#include "tune/TuneImport.h"

namespace ombrelux {
namespace {

using test::Lines;
using test::ReadFileBytes;
using test::ReadText;
using test::RunTool;
using test::TRun;
using test::TVehicleFileBuilder;
using test::WriteText;
using Bytes = test::Bytes;
using namespace std::string_literals;

// The 4 bytes of a value (or the byte of a flag) of the record at `recordOffset`.
Bytes FieldBytes(const Bytes& file, std::int32_t recordOffset, int field) {
    // Field numbers put the 4-byte values first, 0 to ValueFieldCount - 1, and the one-byte flags
    // after them. Reading 4 bytes for a flag would take in three neighbouring bytes that do not
    // belong to the field.
    const auto first = static_cast<std::size_t>(recordOffset + FieldRecordOffset(field));
    return {file.begin() + static_cast<std::ptrdiff_t>(first),
            file.begin() + static_cast<std::ptrdiff_t>(first + (field < ValueFieldCount ? 4 : 1))};
}

// Relies on the fixture's vehicle file of three cars: record 0 is fordtco, record 1 alfa and
// record 2 custom. A car added through Builder.AddCar becomes record 3, a number several expected
// messages spell out.
class ExportImportTest : public test::TCliFixture {
protected:
    std::string Tune(const std::string& name) const { return Dir.File(name); }

    // Exports `args` to a tune file and gives its path.
    std::string Export(const std::string& name, std::vector<std::string> args) {
        // The arguments are wrapped around the caller's: {"alfa", "--csv"} becomes export Path
        // alfa --csv -o path. The checks are EXPECT and not ASSERT because a function that returns
        // a value cannot hold a fatal gtest assertion; a failed export is therefore reported here
        // and the test goes on with the path.
        const std::string path = Tune(name);
        args.insert(args.begin(), {std::string("export"), Path});
        args.insert(args.end(), {std::string("-o"), path});
        const TRun run = RunTool(args);
        EXPECT_EQ(run.Status, CliSuccess) << run.Err;
        EXPECT_EQ(run.Out, "");
        return path;
    }
};

// A value of 8 MiB in a tune is named in one short line, not echoed whole
// (the file holds enough cars for a tune that large).
TEST_F(ExportImportTest, AHugeNameOrFormatIsShownCutWithItsLength) {
    // Tune size is limited by the number of cars in the vehicle file, so the file needs thousands
    // of records before an 8 MiB tune gets past the size check. MinRecordLength keeps those
    // records short.
    for (int car = 0; car < 5500; ++car) Builder.AddCar("car" + std::to_string(car), MinRecordLength);
    Save();
    const std::string huge(8 * 1024 * 1024, 'x');
    // The two lengths differ by two: the wrong format is measured as a quoted JSON value, 8388608
    // + 2 = 8388610 bytes, while the unknown car name is measured without quotes.
    const std::pair<std::string, std::string> documents[] = {
        {"{\"format\": \"" + huge + "\", \"version\": 1, \"cars\": []}", "(8388610 bytes)"},
        {"{\"format\": \"ombrelux-tune\", \"version\": 1, \"cars\": [{\"name\": \"" + huge +
             "\", \"fields\": {\"Weight\": 1}}]}",
         "(8388608 bytes)"},
    };
    for (const auto& [document, length] : documents) {
        // 5503 is the 5500 cars added above plus the fixture's three. Were the document over this
        // limit, the import would be refused for its size and the shortened message would not be
        // tested at all.
        ASSERT_LT(document.size(), LargestTuneSize(5503));
        WriteText(Tune("huge.json"), document);
        const TRun run = RunTool({"import", Path, Tune("huge.json"), "--dry-run"});
        EXPECT_EQ(run.Status, CliInputError);
        // A single line of under 500 bytes shows that the 8 MiB text was cut; the length in
        // brackets shows that its full size was still counted.
        EXPECT_EQ(Lines(run.Err).size(), 1u);
        EXPECT_LT(run.Err.size(), 500u);
        EXPECT_NE(run.Err.find(length), std::string::npos) << run.Err.substr(0, 500);
    }
}

// A tune is read up to the largest that export writes for the vehicle file,
// from the standard input as from a file: a document of that many bytes is
// read, one byte more is refused whatever it holds.
TEST_F(ExportImportTest, TheStandardInputIsReadUpToTheLimitAsAFileIs) {
    Save();
    // The limit belongs to a vehicle file of three records, the number the fixture saves.
    const std::size_t limit = LargestTuneSize(3);
    const std::string tune = Tune("large.csv");
    // Both sizes hold the same 12 bytes of CSV, a header and the row alfa, padded with line feeds.
    // Blank lines at the end are accepted, and with no field column there is nothing to change, so
    // only the size decides between success at limit and refusal at limit + 1.
    for (const std::size_t size : {limit, limit + 1}) {
        std::string text = "name\r\nalfa\r\n";
        text.resize(size, '\n');
        WriteText(tune, text);
        std::istringstream in(text);
        std::ostringstream out;
        std::ostringstream err;
        // RunCli is called directly here because the tune has to arrive through the input stream;
        // "-" in place of the tune path selects it.
        const int status = RunCli({"import", Path, "-", "--dry-run"}, in, out, err);
        const TRun file = RunTool({"import", Path, tune, "--dry-run"});
        EXPECT_EQ(status, file.Status);
        EXPECT_EQ(status, size > limit ? CliInputError : CliSuccess);
        if (size > limit)
            ExpectError(file, CliInputError,
                        tune + ": larger than any tune of " + Path + " (at most " + std::to_string(limit) + " bytes)");
        // The two runs should differ only in how they name the tune, so its path is swapped for
        // "-" before the messages are compared. When the import succeeds the path is not found and
        // the text is compared as it stands.
        std::string expected = file.Err;
        if (const auto at = expected.find(tune); at != std::string::npos) expected.replace(at, tune.size(), "-");
        EXPECT_EQ(err.str(), expected);
    }
}

// The JSON export of a file of escaped names and of values written as texts
// and long integers is larger than 16 MiB with 11,000 cars; it imports back
// into a file of the same cars and other values bit for bit. (The standard
// input is read up to the same limit as a file, above.)
TEST_F(ExportImportTest, AnExportAboveSixteenMiBImportsBackBitForBit) {
    // Names stay distinct because three base-31 digits give 29,791 combinations, more than the
    // 11,000 cars. Each digit is raised by one so that no name holds a NUL.
    constexpr int Cars = 11000;
    TVehicleFileBuilder a;
    TVehicleFileBuilder b;
    for (int car = 0; car < Cars; ++car) {
        // 29 bytes of \x01 and three of \x01 to \x1f: each written \u00XX in JSON.
        std::string name(29, '\x01');
        // Writes the car number in base 31, lowest digit first, and pads with \x01 up to 32 bytes.
        // Car 32 gives the digits 1, 1, 0 and so the bytes \x02 \x02 \x01.
        for (int digit = car; name.size() < 32; digit /= 31) name += static_cast<char>(1 + digit % 31);
        a.AddCar(name, MinRecordLength);
        b.AddCar(name, MinRecordLength);
        for (int field = 0; field < ValueFieldCount; ++field) {
            // A running number over all values of all cars. Its remainder by 3 picks the kind of
            // value, and its low bits go into the float, so neighbouring fields hold different
            // bits and a value that lands in the wrong place shows up.
            const auto n = static_cast<std::uint32_t>(car * ValueFieldCount + field);
            // A NaN with its bits, and integers of 19 digits.
            const std::uint32_t kinds[] = {0xffc00000u | n, 0xde79a000u + (n & 0xfff), 0x5e79a000u + (n & 0xfff)};
            // Both files get the same value, so that after the loop they differ only in the fields
            // set apart below. 0x5e79a000 is about 4.5e18, and adding at most 0xfff touches just
            // the low mantissa bits, so the number keeps its 19 digits.
            for (TVehicleFileBuilder* builder : {&a, &b})
                builder->SetFloat(car, FieldRecordOffset(field), std::bit_cast<float>(kinds[n % 3]));
        }
        // Two changes a car, each printed on a line of its own.
        a.SetByte(car, FieldRecordOffset(FWDField), static_cast<std::uint8_t>(car));
        // Weight in b becomes a whole number below 11,000, where a holds a NaN or a number near
        // 4.5e18 in size, so it differs for every car and has to be written by the import.
        b.SetFloat(car, FieldRecordOffset(*FindField("Weight")), static_cast<float>(car));
    }
    // The file of a is saved over Path, because Export reads its cars from there; b is the file
    // that the tune is imported into.
    a.Save(Path);
    const std::string target = Dir.File("b.bin");
    b.Save(target);
    const std::string tune = Export("all.json", {});
    // Guards the premise of the test: should export ever write shorter text, the run would no
    // longer cover a tune above 16 MiB, and this stops it from passing unnoticed.
    ASSERT_GT(std::filesystem::file_size(tune), 16u * 1024 * 1024);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"import", target, tune}, in, out, err), CliSuccess) << err.str();
    EXPECT_EQ(err.str(), "");
    // Compares the complete file with the image of a, so bytes outside the tuned fields must match
    // too.
    EXPECT_TRUE(ReadFileBytes(target) == a.Bytes());
}

TEST_F(ExportImportTest, ExportThenImportIntoTheSameFileWritesNothing) {
    // Values that a careless trip through decimal text would alter: 1234.7 has no exact float, -0
    // equals 0 unless the sign is kept, and the smallest denormal is easily rounded to zero. One
    // changed bit would make the import write the file and print a line.
    Builder.SetFloat(1, 44, 1234.7f).SetFloat(2, 136, -0.0f).SetFloat(0, 88, std::numeric_limits<float>::denorm_min());
    Save();
    const Bytes before = File();
    for (const bool csv : {false, true}) {
        std::vector<std::string> args;
        if (csv) args.push_back("--csv");
        const std::string tune = Export(csv ? "all.csv" : "all.json", args);
        // Asking for --backup makes the check stricter: with no value to change, neither the
        // vehicle file nor a backup may be written.
        const TRun run = RunTool({"import", Path, tune, "--backup"});
        EXPECT_EQ(run.Status, CliSuccess) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(File(), before);
        EXPECT_FALSE(std::filesystem::exists(BackupPath)) << "nothing written, so no backup either";
    }
}

TEST_F(ExportImportTest, ImportRestoresWhatSetChanged) {
    Save();
    const Bytes original = File();
    for (const bool csv : {false, true}) {
        std::vector<std::string> args;
        if (csv) args.push_back("--csv");
        const std::string tune = Export(csv ? "tune.csv" : "tune.json", args);
        // Cars are picked once by name and once by record number. Both runs happen again in the
        // second pass, which works because the first import has put the file back to its starting
        // bytes.
        ASSERT_EQ(RunTool({"set", Path, "alfa", "Weight=1300", "Wheelbase=4.25", "FWDonoff=0"}).Status, CliSuccess);
        ASSERT_EQ(RunTool({"set", Path, "0", "Gears=12.5", "RWDonoff=0"}).Status, CliSuccess);

        const TRun run = RunTool({"import", Path, tune});
        EXPECT_EQ(run.Status, CliSuccess) << run.Err;
        // Changes are listed by record and then by field, not in the order of the set commands, so
        // car 0 comes first. The third column is the shortened display, where 12.5 appears as 12,
        // and the last column gives the stored value in full.
        EXPECT_EQ(run.Out,
                  "0\tBolt Ace Coupe (fordtco)\tGears\t12 -> 3\t12.5 -> 3\n"
                  "0\tBolt Ace Coupe (fordtco)\tRWDonoff\tunchecked -> checked\t0 -> 1\n"
                  "1\tCaesar 8C 2300 Racing (alfa)\tWeight\t1300 -> 1389\t1300 -> 1389.0375\n"
                  "1\tCaesar 8C 2300 Racing (alfa)\tWheelbase\t4.25 -> 4.1625\t4.25 -> 4.1625\n"
                  "1\tCaesar 8C 2300 Racing (alfa)\tFWDonoff\tunchecked -> checked\t0 -> 1\n");
        EXPECT_EQ(File(), original) << (csv ? "CSV" : "JSON");
    }
}

// B holds the cars of A in another order, with other values, beside a car
// of its own: every value of A's cars, whatever its bits, lands in B's car of
// the same name, and nothing else of B changes.
TEST_F(ExportImportTest, ExportFromAImportIntoBCopiesTheValuesBitForBit) {
    // Signed zero, the smallest denormal, the largest float, decimals with no exact float, another
    // denormal (3e-39) and a nine-digit integer: values that come back changed if export writes
    // too few digits or import rounds wrongly.
    const float odd[] = {-0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(),
                         0.1f,
                         1234.7f,
                         1.0000637f,
                         3e-39f,
                         -123456792.0f};
    // From field 8 on, each value has a bit pattern of its own, so two swapped columns cannot go
    // unseen. Field 8 gets 0x40000000 + 0x1357 * 8 = 0x40009ab8, about 2.0094.
    for (int field = 0; field < ValueFieldCount; ++field)
        Builder.SetFloat(
            1, FieldRecordOffset(field),
            field < 8 ? odd[field] : std::bit_cast<float>(0x40000000u + 0x1357u * static_cast<unsigned>(field)));
    // Offsets 547 and 428 are the bytes of RWDonoff and FWDonoff, and 44 is Weight. As a float,
    // 5e-45 is stored as four times the smallest denormal, about 5.6e-45.
    Builder.SetByte(1, 547, 0).SetByte(1, 428, 1).SetFloat(2, 44, 5e-45f);
    Save();
    const Bytes a = File();

    // alfa and custom sit at other record numbers than in A, so an import that went by position
    // would fill the wrong cars. fordtco is in both files but is not exported, and mine exists in
    // B alone; both must stay as they are.
    TVehicleFileBuilder other;
    other.AddCar("custom");
    other.AddCar("mine");
    other.AddCar("alfa");
    other.AddCar("fordtco");
    const std::string b = Dir.File("b.bin");
    other.Save(b);
    const Bytes before = ReadFileBytes(b);

    for (const bool csv : {false, true}) {
        std::vector<std::string> args = {"alfa", "2"};
        if (csv) args.push_back("--csv");
        const std::string tune = Export(csv ? "a.csv" : "a.json", args);
        // Puts B back before each format is tried. Otherwise the CSV pass would find its values
        // already in place and prove nothing.
        test::WriteFileBytes(b, before);
        const TRun run = RunTool({"import", b, tune, "--backup"});
        EXPECT_EQ(run.Status, CliSuccess) << run.Err;
        EXPECT_EQ(ReadFileBytes(Dir.File("b.bak")), before);

        const Bytes after = ReadFileBytes(b);
        // The expected file is B as it was, overlaid with the tuned fields alone. A change to a
        // name, an offset or any other byte of B therefore fails the comparison.
        Bytes expected = before;
        // alfa: record 1 in A, record 2 in B; custom: record 2 in A, record 0 in B.
        for (const auto& [fromA, toB] : {std::pair{1, 2}, std::pair{2, 0}}) {
            for (int field = 0; field < FieldCount; ++field) {
                const Bytes value = FieldBytes(a, Builder.Offset(fromA), field);
                std::copy(value.begin(), value.end(), expected.begin() + other.Offset(toB) + FieldRecordOffset(field));
            }
        }
        EXPECT_EQ(after, expected) << (csv ? "CSV" : "JSON");
    }
}

TEST_F(ExportImportTest, ImportWritesOnlyTheListedFieldsWhoseBitsDiffer) {
    Builder.SetFloat(1, 44, 1234.7f);
    Save();
    const Bytes before = File();
    // 1234 shows as the stored 1234.7 does, yet its bits differ: written.
    // HitPoints holds exactly this value already: not written.
    const std::string tune = Tune("one.json");
    WriteText(tune, R"({"format": "ombrelux-tune", "version": 1, "cars": [
        {"name": "alfa", "fields": {"Weight": 1234, "HitPoints": 1012.5}}]})");

    // --dry-run wins over --backup: the change is printed, yet no file is written or created.
    const TRun dry = RunTool({"import", Path, tune, "--dry-run", "--backup"});
    EXPECT_EQ(dry.Status, CliSuccess) << dry.Err;
    // When the old and new values look alike in the shortened display, their bits are added in
    // hex: 1234.7 is 449a5666 and 1234 is 449a4000, and both show as 1234.
    EXPECT_EQ(dry.Out, "1\tCaesar 8C 2300 Racing (alfa)\tWeight\t1234 (449a5666) -> 1234 (449a4000)\t1234.7 -> 1234\n");
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(std::filesystem::exists(BackupPath));

    const TRun run = RunTool({"import", Path, tune});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    // The real run must print just what the dry run announced, which is what makes a dry run worth
    // trusting as a preview.
    EXPECT_EQ(run.Out, dry.Out);
    Bytes expected = before;
    const Bytes weight = test::LittleEndianFloat(1234.0f);
    // The place is given in plain numbers, the alfa record at 1792 and Weight at 44 within it, so
    // this check does not lean on the field catalogue that the tool itself uses.
    std::copy(weight.begin(), weight.end(), expected.begin() + 1792 + 44);
    EXPECT_EQ(File(), expected);
}

TEST_F(ExportImportTest, ImportRefusesCarsMissingOrNamedTwiceAndWritesNothing) {
    Builder.AddCar("alfa");
    Save();
    const Bytes before = File();
    const std::string tune = Tune("cars.csv");
    // The first row is correct and comes before the two bad ones. An import that wrote row by row
    // would already have changed fordtco by the time it met nosuch.
    WriteText(tune, "name,Weight\r\nfordtco,1\r\nnosuch,2\r\nalfa,3\r\n");
    const TRun run = RunTool({"import", Path, tune, "--backup"});
    ExpectFileError(run, "\"nosuch\" (line 3 of " + Dir.File("cars.csv") + ") names no car; \"alfa\" (line 4 of " +
                             Dir.File("cars.csv") + ") names 2 records (1, 3); nothing was written");
    EXPECT_NE(run.Err.find("\"nosuch\" (line 3 of " + tune + ") names no car"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("\"alfa\" (line 4 of " + tune + ") names 2 records (1, 3)"), std::string::npos) << run.Err;
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(std::filesystem::exists(BackupPath));
}

// Every malformed document: exit status 2, one line that names the tune file
// and the place in it, and the vehicle file untouched.
TEST_F(ExportImportTest, MalformedTuneDocumentsAreRefusedNamingThePlace) {
    Save();
    const Bytes before = File();
    // The document is left open inside the cars array; each case completes it with a second car
    // and the closing brackets.
    const std::string head = R"({"format": "ombrelux-tune", "version": 1, "cars": [)";
    // A valid first car with a real change, so a partial import would show in the file. It ends in
    // a comma, which is why closing the array straight after it is a parse error.
    const std::string alfa = R"({"name": "alfa", "fields": {"Weight": 1300}}, )";
    // Place is the start of the expected message, not all of it. JSON places count cars from 0, so
    // the faulty second car is cars[1]; CSV places count lines and columns from 1, and a line
    // break inside quotes counts as a line. The number 1e39 fits a double but not a float, whose
    // largest value is about 3.4e38, while -1e400 fits neither.
    const struct {
        std::string Document;
        std::string Place;
    } cases[] = {
        {head + alfa + R"({"name": "custom", "fields": {"Weight": 1e39}}]})", "cars[1].fields.Weight: "},
        {head + alfa + R"({"name": "custom", "fields": {"Weight": -1e400}}]})", "cars[1].fields.Weight: "},
        {head + alfa + R"({"name": "custom", "fields": {"Weight": "1300"}}]})",
         "cars[1].fields.Weight: expected a number"},
        {head + alfa + R"({"name": "custom", "fields": {"Weight": null}}]})",
         "cars[1].fields.Weight: expected a number"},
        {head + alfa + R"({"name": "custom", "fields": {"weight": 1}}]})", "cars[1].fields.weight: unknown field"},
        {head + alfa + R"({"name": "custom", "fields": {"FWDonoff": 256}}]})",
         "cars[1].fields.FWDonoff: expected an integer from 0 to 255"},
        {head + alfa + R"({"name": "custom", "fields": {"Gears": 1, "Gears": 2}}]})", "cars[1].fields.Gears: "},
        {head + alfa + R"({"name": "custom", "fields": [1]}]})", "cars[1].fields: expected an object"},
        {head + alfa + R"({"name": 5, "fields": {}}]})", "cars[1].name: expected a string"},
        {head + alfa + R"({"fields": {}}]})", "cars[1].name: missing"},
        {head + alfa + R"({"name": "custom"}]})", "cars[1].fields: missing"},
        {head + alfa + R"({"name": "custom", "fields": {}, "colour": 1}]})", "cars[1].colour: unknown key"},
        {head + alfa + R"({"name": "alfa", "fields": {}}]})",
         "cars[1].name: the car \"alfa\" is listed already at cars[0]"},
        {head + alfa + "7]}", "cars[1]: expected an object"},
        {head + alfa + "]}", "parse error at line 1, column"},
        {head + "\n" + alfa + "\n{\"name\": tru}]}", "parse error at line 3, column"},
        {R"({"format": "ombrelux-tune", "version": 2, "cars": []})", "version: "},
        {R"({"format": "ombrelux-tune", "version": "1", "cars": []})", "version: "},
        {R"({"format": "tune", "version": 1, "cars": []})", "format: "},
        {R"({"version": 1, "cars": []})", "format: missing"},
        {R"({"format": "ombrelux-tune", "version": 1})", "cars: missing"},
        {R"({"format": "ombrelux-tune", "version": 1, "cars": {}})", "cars: expected an array"},
        {R"({"format": "ombrelux-tune", "version": 1, "cars": [], "extra": 0})", "extra: unknown key"},
        {"[]", "expected a JSON object"},
        {"name,Weight\r\nalfa,1300\r\ncustom,1e39\r\n", "line 3, column 2 (Weight): "},
        {"name,Weight\r\nalfa,1300\r\ncustom,12..5\r\n", "line 3, column 2 (Weight): "},
        {"name,Weight\r\nalfa,1300\r\ncustom,INF\r\n", "line 3, column 2 (Weight): "},
        {"name,Weight\r\nalfa,1300\r\ncustom,1300,\r\n", "line 3: 3 columns, the header has 2"},
        {"name,Weight\r\nalfa,1300\r\ncustom\r\n", "line 3: 1 column, the header has 2"},
        {"name,Weight,RWDonoff\r\nalfa,1300,1\r\ncustom,1,yes\r\n",
         "line 3, column 3 (RWDonoff): expected an integer from 0 to 255"},
        {"name,Weight\r\nalfa,1300\r\n\"custom,1300\r\n", "line 3, column 1: "},
        {"name,Weight\r\nalfa,1300\r\ncus\"tom,1300\r\n", "line 3, column 1: "},
        {"name,Weight\r\nalfa,1300\r\n\"custom\" ,1300\r\n", "line 3, column 1: "},
        {"name,Weight\r\n\"al\r\nfa\",1300\r\ncustom,\"13\"00\r\n", "line 4, column 2: "},
        {"name,Weight\r\nalfa,1\r\n,2\r\n", "line 3, column 1 (name): missing"},
        {"name,Weight\r\nalfa,1\r\nalfa,2\r\n",
         "line 3, column 1 (name): the car \"alfa\" is listed already at line 2"},
        {"name,Weigth\r\nalfa,1300\r\n", "line 1, column 2: unknown field \"Weigth\""},
        {"name,Weight,Weight\r\nalfa,1300,1\r\n", "line 1, column 3: field Weight is given twice"},
        {"car,Weight\r\nalfa,1300\r\n", "line 1, column 1: expected \"name\""},
        {"", "line 1: "},
    };
    for (const auto& c : cases) {
        // The extension .txt belongs to neither format and the same name serves both, so the
        // format has to be recognised from the contents.
        const std::string tune = Tune("bad.txt");
        WriteText(tune, c.Document);
        const TRun run = RunTool({"import", Path, tune, "--backup"});
        ExpectError(run, CliInputError, c.Document);
        // rfind with position 0 can match only at the very start, so this is a prefix test: tool
        // name, tune path and place must open the line in that order.
        EXPECT_EQ(run.Err.rfind("ombrelux-cli: " + tune + ": " + c.Place, 0), 0u) << c.Document << "\n" << run.Err;
        EXPECT_EQ(File(), before) << c.Document;
        EXPECT_FALSE(std::filesystem::exists(BackupPath)) << c.Document;
    }
}

TEST_F(ExportImportTest, ImportReportsAnUnreadableTuneOrVehicleFile) {
    Save();
    const std::string tune = Export("tune.json", {});
    ExpectError(RunTool({"import", Path, Tune("none.json")}), CliInputError, "no tune");
    // The ends of these messages are the system's own error texts on Linux, for a missing file and
    // for a folder opened as if it were a file.
    EXPECT_EQ(RunTool({"import", Path, Tune("none.json")}).Err,
              "ombrelux-cli: unable to open file for reading " + Tune("none.json") + ": No such file or directory\n");
    EXPECT_EQ(RunTool({"import", Path, Dir.Path()}).Err,
              "ombrelux-cli: unable to open file for reading " + Dir.Path() + ": Is a directory\n");
    ExpectError(RunTool({"import", Dir.File("none.bin"), tune}), CliInputError, "no vehicle file");
    ExpectError(RunTool({"import", Path, Dir.Path()}), CliInputError, "a folder");
}

TEST_F(ExportImportTest, ExportJsonListsTheChosenCarsWithAllFields) {
    Builder.SetFloat(2, 136, 3.7f);
    Save();
    const TRun run = RunTool({"export", Path, "custom", "0"});
    ASSERT_EQ(run.Status, CliSuccess) << run.Err;
    // The stored float is nearer 3.70000005 and must still be printed as 3.7, the short text that
    // reads back to the same float.
    EXPECT_NE(run.Out.find("\"Wheelbase\": 3.7,"), std::string::npos) << run.Out;
    // ordered_json keeps the keys in the order of the document. The default json type sorts them,
    // and the check of the field order below would then fail.
    const auto json = nlohmann::ordered_json::parse(run.Out);
    EXPECT_EQ(json["format"], "ombrelux-tune");
    EXPECT_EQ(json["version"], 1);
    ASSERT_EQ(json["cars"].size(), 2u);
    // Cars appear in the order they were asked for, custom before record 0, and not in file order.
    EXPECT_EQ(json["cars"][0]["name"], "custom");
    EXPECT_EQ(json["cars"][0]["text"], "custom");
    EXPECT_EQ(json["cars"][1]["name"], "fordtco");
    EXPECT_EQ(json["cars"][1]["text"], "Bolt Ace Coupe (fordtco)");
    const auto& fields = json["cars"][1]["fields"];
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(FieldCount));
    // Walks the keys alongside the field numbers, so a missing, extra or misplaced field is
    // caught.
    int field = 0;
    for (const auto& [name, value] : fields.items()) EXPECT_EQ(name, FieldName(field++));
    // The right side is a double. The float widened to a double would be 1234.699951171875 and not
    // equal, so this holds only if export wrote the short decimal 1234.7.
    EXPECT_EQ(fields["Weight"], 1234.7);
    EXPECT_EQ(fields["RWDonoff"], 1);
    EXPECT_EQ(fields["FWDonoff"], 0);
    EXPECT_TRUE(fields["RedLineRPM"].is_number_integer());
}

TEST_F(ExportImportTest, ExportRefusesCarsItCannotNameApart) {
    Save();
    // Record 0 is fordtco, so the number and the name choose the same car.
    ExpectFileError(RunTool({"export", Path, "0", "fordtco"}), "car 0 is chosen twice");
    ExpectFileError(RunTool({"export", Path, "nosuch"}), "no car named \"nosuch\"");
    // The new record 3 shares its name with record 1. A tune finds its cars by name, so exporting
    // both would give a tune that cannot say which is which.
    Builder.AddCar("alfa");
    Save();
    ExpectFileError(RunTool({"export", Path}),
                    "records 1 and 3 are both named \"alfa\", and a tune applies by name; choose one of them");
    // Only the chosen cars have to differ in name: record 3 alone is accepted although the file
    // still holds another alfa.
    EXPECT_EQ(RunTool({"export", Path, "0", "3"}).Status, CliSuccess);
}

// alfa holds every kind of value a tune must carry as its text or keep the
// sign of; exported and imported into the file as it was before, in either
// format, it gives back the file byte for byte.
TEST_F(ExportImportTest, OddValuesAndFlagBytesRoundTripBitForBit) {
    Save();
    const Bytes plain = File();
    // Bit patterns, in order: both infinities, the plain quiet NaN, the same NaN with its sign
    // set, a quiet NaN with a payload, a signalling NaN and negative zero. They are given as
    // integers because a float literal cannot express the NaN bits.
    const std::uint32_t odd[] = {0x7f800000, 0xff800000, 0x7fc00000, 0xffc00000, 0x7fc12345, 0x7f800001, 0x80000000};
    for (int field = 0; field < 7; ++field)
        Builder.SetFloat(1, FieldRecordOffset(field), std::bit_cast<float>(odd[field]));
    // Flag bytes other than 0 and 1 must survive as numbers; reading them as true or false would
    // turn 2 and 255 into 1.
    Builder.SetByte(1, 547, 2).SetByte(1, 428, 255);
    Save();
    const Bytes held = File();

    const std::string json = Export("odd.json", {"alfa"});
    const std::string text = ReadText(json);
    // Only 7fc00000 is written as plain NaN; other NaNs carry their bits in hex, as that word
    // alone could not restore them. Negative zero is -0.0 in JSON, since a reader may take -0 for
    // the integer 0 and drop the sign.
    for (const char* expected :
         {R"("Weight": "Infinity",)", R"("HitPoints": "-Infinity",)", R"("TurnRadius": "NaN",)",
          R"("Wheelbase": "nan:ffc00000",)", R"("DownForceFront": "nan:7fc12345",)",
          R"("DownForceRear": "nan:7f800001",)", R"("PushFactor1": -0.0,)", R"("RWDonoff": 2,)", R"("FWDonoff": 255)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    const std::string csv = Export("odd.csv", {"alfa", "--csv"});
    EXPECT_EQ(Lines(ReadText(csv)).at(1).rfind("\"alfa\",Infinity,-Infinity,NaN,nan:ffc00000,nan:7fc12345,nan:7f800001,-0,", 0),
              0u)
        << ReadText(csv);
    EXPECT_TRUE(ReadText(csv).ends_with(",2,255\r\n")) << ReadText(csv);

    for (const std::string& tune : {json, csv}) {
        // Both tunes start from the file without the odd values. Left out, the second import would
        // have nothing to change and the count of lines below would be 0.
        test::WriteFileBytes(Path, plain);
        const TRun run = RunTool({"import", Path, tune});
        EXPECT_EQ(run.Status, CliSuccess) << tune << ": " << run.Err;
        // Nine changes: the seven odd values and the two flags.
        EXPECT_EQ(Lines(run.Out).size(), 9u) << run.Out;
        EXPECT_EQ(File(), held) << tune;
    }
}

// A flag is an integer from 0 to 255; a value text is one of the four forms
// export writes. Each refusal names the place and shows what was found.
TEST_F(ExportImportTest, BadFlagsAndValueTextsAreRefusedWithTheirPlace) {
    Save();
    const Bytes before = File();
    // Opens a document up to the inside of the fields object; each case adds one field and the
    // brackets that close everything.
    const std::string json = R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "alfa", "fields": {)";
    const std::string forms = R"(expected a number, "NaN", "Infinity", "-Infinity" or "nan:" and 8 hex digits, found )";
    const std::string flag = "expected an integer from 0 to 255, found ";
    // The texts nan:+7fc0001 and nan:0x7fc001 have eight characters after the colon, so a check of
    // the length alone would accept them, as might a number parser that allows signs and prefixes.
    // The bits 7f800000 are infinity and 3f800000 is 1.0, which is why both are turned down as
    // NaNs. The CSV text with a NUL needs the s suffix, as a plain literal would end at the NUL.
    const struct {
        std::string Document;
        std::string Message;
    } cases[] = {
        {json + R"("RWDonoff": 1.0}}]})", "cars[0].fields.RWDonoff: " + flag + "1.0"},
        {json + R"("RWDonoff": -1}}]})", "cars[0].fields.RWDonoff: " + flag + "-1"},
        {json + R"("FWDonoff": 256}}]})", "cars[0].fields.FWDonoff: " + flag + "256"},
        {json + R"("FWDonoff": true}}]})", "cars[0].fields.FWDonoff: " + flag + "true"},
        {json + R"("FWDonoff": "1"}}]})", "cars[0].fields.FWDonoff: " + flag + R"("1")"},
        {json + R"("FWDonoff": [1]}}]})", "cars[0].fields.FWDonoff: " + flag + "an array"},
        {json + R"("Weight": "nan"}}]})", "cars[0].fields.Weight: " + forms + R"("nan")"},
        {json + R"("Weight": "INF"}}]})", "cars[0].fields.Weight: " + forms + R"("INF")"},
        {json + R"("Weight": "1300"}}]})", "cars[0].fields.Weight: " + forms + R"("1300")"},
        {json + R"("Weight": "nan:7fc0000"}}]})", "cars[0].fields.Weight: " + forms + R"("nan:7fc0000")"},
        {json + R"("Weight": "nan:7fc0000g"}}]})", "cars[0].fields.Weight: " + forms + R"("nan:7fc0000g")"},
        {json + R"("Weight": "nan:+7fc0001"}}]})", "cars[0].fields.Weight: " + forms + R"("nan:+7fc0001")"},
        {json + R"("Weight": "nan:0x7fc001"}}]})", "cars[0].fields.Weight: " + forms + R"("nan:0x7fc001")"},
        {json + R"("Weight": null}}]})", "cars[0].fields.Weight: " + forms + "null"},
        {json + R"("Weight": {}}}]})", "cars[0].fields.Weight: " + forms + "an object"},
        {json + R"("Weight": "nan:3f800000"}}]})",
         R"(cars[0].fields.Weight: "nan:3f800000" is no NaN: the bits of a NaN are 7f800001 to 7fffffff or )"
         "ff800001 to ffffffff"},
        {json + R"("Weight": "nan:7f800000"}}]})",
         R"(cars[0].fields.Weight: "nan:7f800000" is no NaN: the bits of a NaN are 7f800001 to 7fffffff or )"
         "ff800001 to ffffffff"},
        {"name,RWDonoff\r\nalfa,1.0\r\n", "line 2, column 2 (RWDonoff): " + flag + R"("1.0")"},
        {"name,RWDonoff\r\nalfa,-1\r\n", "line 2, column 2 (RWDonoff): " + flag + R"("-1")"},
        {"name,RWDonoff\r\nalfa,256\r\n", "line 2, column 2 (RWDonoff): " + flag + R"("256")"},
        {"name,RWDonoff\r\nalfa,+1\r\n", "line 2, column 2 (RWDonoff): " + flag + R"("+1")"},
        {"name,RWDonoff\r\nalfa, 1\r\n", "line 2, column 2 (RWDonoff): " + flag + R"(" 1")"},
        {"name,RWDonoff\r\nalfa,-0\r\n", "line 2, column 2 (RWDonoff): " + flag + R"("-0")"},
        {"name,RWDonoff\r\nalfa,0001\r\n", "line 2, column 2 (RWDonoff): " + flag + R"("0001")"},
        {"name,Weight\r\nalfa,INF\r\n", "line 2, column 2 (Weight): " + forms + R"("INF")"},
        {"name,Weight\r\nalfa,nan\r\n", "line 2, column 2 (Weight): " + forms + R"("nan")"},
        {"name,Weight\r\nalfa,\"1\0\"\r\n"s, "line 2, column 2 (Weight): " + forms + R"("1\x00")"},
        {"name,Weight\r\nalfa,nan:00000000\r\n",
         R"(line 2, column 2 (Weight): "nan:00000000" is no NaN: the bits of a NaN are 7f800001 to 7fffffff or )"
         "ff800001 to ffffffff"},
        {"name,Weight\r\nalfa,12..5\r\n", "line 2, column 2 (Weight): '12..5' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        const std::string tune = Tune("bad.txt");
        WriteText(tune, c.Document);
        const TRun run = RunTool({"import", Path, tune});
        EXPECT_EQ(run.Status, CliInputError) << c.Document;
        EXPECT_EQ(run.Out, "") << c.Document;
        // The whole line is compared, so the wording, the quotes around found texts and the
        // escaping are all fixed by this test.
        EXPECT_EQ(run.Err, "ombrelux-cli: " + tune + ": " + c.Message + "\n") << c.Document;
        EXPECT_EQ(File(), before) << c.Document;
    }
}

// A tune's name may hold anything: a NUL, a C1 control, a byte that is not
// UTF-8. The error line carries all of it, escaped.
TEST_F(ExportImportTest, ErrorLinesCarryTheWholeNameEscaped) {
    Save();
    const struct {
        std::string Name;
        std::string Document;
        std::string Place;
    } cases[] = {
        {"json", R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "a\u0000b\u0085c\u007fd", "fields": {}}]})",
         "cars[0]"},
        {"csv", "name,Weight\r\na\0b\xC2\x85" "c\x7F" "d,1\r\n"s, "line 2"},
    };
    for (const auto& c : cases) {
        const std::string tune = Tune("names." + c.Name);
        WriteText(tune, c.Document);
        const TRun run = RunTool({"import", Path, tune});
        ExpectFileError(run, "names no car; nothing was written");
        EXPECT_EQ(run.Err, "ombrelux-cli: " + Path + ": \"a\\x00b\\x85c\\x7fd\" (" + c.Place + " of " + tune +
                               ") names no car; nothing was written\n");
    }
    const std::string tune = Tune("bytes.csv");
    // Holds a byte that cannot occur in UTF-8, a lead byte followed by "(", a three-byte sequence
    // cut short and an encoded surrogate (ED A0 80). Each bad byte is escaped by itself, the "("
    // is kept, and the valid pair C4 8D at the end goes through unescaped.
    WriteText(tune, "name,Weight\r\n\xFF\xC3(\xE2\x82\xED\xA0\x80\xC4\x8D,1\r\n");
    EXPECT_EQ(RunTool({"import", Path, tune}).Err, "ombrelux-cli: " + Path +
                                                       ": \"\\xff\\xc3(\\xe2\\x82\\xed\\xa0\\x80\xC4\x8D\" (line 2 of " +
                                                       tune + ") names no car; nothing was written\n");
}

TEST_F(ExportImportTest, ExportWritesTheOutputFileButNeverTheVehicleFileOrItsBackup) {
    Save();
    const Bytes before = File();
    const std::string tune = Tune("tune.csv");
    // The older, unrelated contents must be replaced completely; the file is compared with what
    // export prints when no -o is given.
    WriteText(tune, "old contents");
    const TRun run = RunTool({"export", Path, "--csv", "-o", tune});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(ReadText(tune), RunTool({"export", Path, "--csv"}).Out);
    // The header and one row for each of the three cars.
    EXPECT_EQ(Lines(ReadText(tune)).size(), 4u);

    // The backup is filled with three bytes that are no vehicle file, so it is its place that
    // protects it and not what it holds.
    test::WriteFileBytes(BackupPath, {1, 2, 3});
    std::filesystem::create_hard_link(Path, Dir.File("link.bin"));
    // The vehicle file is named by its path, by a hard link and by a path with "/./" in it. The
    // last two show that comparing path texts is not enough to recognise it.
    for (const std::string& target : {Path, Dir.File("link.bin"), Dir.Path() + "/./cars.bin", BackupPath}) {
        const TRun refused = RunTool({"export", Path, "-o", target});
        ExpectError(refused, CliInputError, target);
        EXPECT_EQ(File(), before) << target;
    }
    EXPECT_EQ(ReadFileBytes(BackupPath), Bytes({1, 2, 3}));
    ExpectError(RunTool({"export", Path, "-o", Dir.File("no/such/folder.json")}), CliInputError, "no folder");
    // The four entries are the vehicle file, its backup, the hard link and tune.csv. A fifth would
    // be something left behind by one of the refused exports.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 4) << "no temporary file is left";
}

// A tune that is the backup --backup would write, under its own name or
// another, is refused before anything is written, and stays as it was;
// without --backup it is imported.
TEST_F(ExportImportTest, ImportRefusesATuneThatTheBackupWouldReplace) {
    Builder.SetFloat(1, 44, 1234.0f);
    Save();
    // The tune keeps Weight 1234 while the vehicle file moves on to 1500, so the import at the end
    // has a change to write.
    const std::string tune = Export("tune.json", {});
    Builder.SetFloat(1, 44, 1500.0f);
    Save();
    const Bytes before = File();
    // Places the JSON tune where --backup would put its copy of the vehicle file. Writing that
    // copy first would destroy the tune the user asked to import.
    std::filesystem::copy_file(tune, BackupPath);
    const Bytes backup = ReadFileBytes(BackupPath);
    std::filesystem::create_hard_link(BackupPath, Dir.File("linked.json"));
    for (const std::string& named : {BackupPath, Dir.File("linked.json"), Dir.Path() + "/./cars.bak"}) {
        const TRun refused = RunTool({"import", Path, named, "--backup"});
        ExpectError(refused, CliInputError, named);
        EXPECT_NE(refused.Err.find(named + " is the backup of " + Path + ", which --backup would replace"),
                  std::string::npos)
            << refused.Err;
        EXPECT_EQ(File(), before) << named;
        EXPECT_EQ(ReadFileBytes(BackupPath), backup) << named;
    }
    // Without --backup nothing needs that place, so the same file is accepted as a tune and is
    // only read: the vehicle file changes and the tune keeps its bytes.
    const TRun run = RunTool({"import", Path, BackupPath});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_NE(File(), before);
    EXPECT_EQ(ReadFileBytes(BackupPath), backup);
}

}  // namespace
}  // namespace ombrelux
