/*
 * Runs the command line tool on small vehicle files and compares its exit status, the text on both
 * streams and the bytes left on disk. A typical test shapes the fixture's Builder, calls Save to
 * put the file at Path, runs a command through RunTool and reads the result back with File.
 * Changes to Builder reach the disk through Save, so they have to come before it. The expected
 * numbers share one layout: records start at byte 8 and take their length plus 4 bytes, so three
 * cars of length 1780 stand at 8, 1792 and 3576.
 */
#include "cli/Cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/FieldCatalogue.h"
#include "CliTestSupport.h"
#include "support/FaultyFileSystem.h"

namespace ombrelux {
namespace {

using test::Lines;
using test::ReadFileBytes;
using test::RunTool;
using test::TRun;
using test::TTempDir;
using test::TVehicleFileBuilder;
using Bytes = test::Bytes;

// Offsets at which two files of the same size differ.
std::vector<std::size_t> Differences(const Bytes& before, const Bytes& after) {
    // EXPECT is used because a fatal ASSERT needs a function that returns void. After a size
    // mismatch the loop still runs, but over the shorter length, so no index passes the end of
    // either vector. The offsets come back in ascending order.
    EXPECT_EQ(before.size(), after.size());
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i]) offsets.push_back(i);
    return offsets;
}

// The caller must keep first + count within bytes.size(), since the range is built from plain
// iterators. Slice(after, 3576 + 36, 1748), for example, ends at 5360, the end of the third
// record.
Bytes Slice(const Bytes& bytes, std::size_t first, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(first),
            bytes.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

using CliTest = test::TCliFixture;

TEST_F(CliTest, ListShowsIndexOffsetAndListText) {
    Save();
    // A record's offset is that of its length field: 8, then 8 + 4 + 1780 = 1792, then 3576. A
    // name with a known caption is listed as the caption with the name in brackets; custom has
    // none and stands alone.
    const TRun run = RunTool({"list", Path});
    EXPECT_EQ(run.Status, CliSuccess);
    EXPECT_EQ(run.Out, "0\t8\tBolt Ace Coupe (fordtco)\n1\t1792\tCaesar 8C 2300 Racing (alfa)\n2\t3576\tcustom\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(CliTest, ListJsonGivesLengthAndTheNameDecodedFromWindows1250) {
    // In Windows-1250 0xE8 is č and 0xFD is ý, which have to come out as the UTF-8 pairs C4 8D and
    // C3 BD. The added car has a length of its own, so a constant 1780 in the output would be
    // noticed; it starts at 3576 + 1784 = 5360.
    Builder.SetRawName(2, {0xE8, 'e', 'r', 'n', 0xFD});
    Builder.AddCar("long", 1900);
    Save();
    const TRun run = RunTool({"list", Path, "--json"});
    ASSERT_EQ(run.Status, CliSuccess) << run.Err;
    const auto list = nlohmann::json::parse(run.Out);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], nlohmann::json({{"index", 0},
                                       {"offset", 8},
                                       {"length", 1780},
                                       {"name", "fordtco"},
                                       {"text", "Bolt Ace Coupe (fordtco)"}}));
    // The literal is split because a \x escape takes as many hex digits as follow it: without the
    // break the e of "ern" would be read as part of \x8D.
    EXPECT_EQ(list[2]["name"],
              "\xC4\x8D"
              "ern\xC3\xBD");
    EXPECT_EQ(list[2]["text"],
              "\xC4\x8D"
              "ern\xC3\xBD");
    EXPECT_EQ(list[3]["offset"], 5360);
    EXPECT_EQ(list[3]["length"], 1900);
}

// The bytes the code page leaves unassigned decode to C1 controls, which are
// escaped by their code point as the C0 ones and DEL are.
TEST_F(CliTest, ControlCharactersInNamesCannotBreakTheLines) {
    // The last special byte, 0x9A, is assigned in the code page (š, UTF-8 C5 A1) and must pass
    // through unescaped right after the escaped ones.
    Builder.SetRawName(1, {'a', 0x81, 0x83, 0x88, 0x90, 0x98, 0x01, 0x1B, 0x7F, 0x9A, 'z'});
    Builder.SetRawName(2, {'a', '\t', 'b', '\n', 'c'});
    Save();
    const TRun list = RunTool({"list", Path});
    EXPECT_EQ(Lines(list.Out).at(1), "1\t1792\ta\\x81\\x83\\x88\\x90\\x98\\x01\\x1b\\x7f\xC5\xA1z");
    EXPECT_EQ(Lines(list.Out).at(2), "2\t3576\ta\\x09b\\x0ac");

    const TRun json = RunTool({"list", Path, "--json"});
    // The raw text is searched because a parser gives the same string for an escaped and an
    // unescaped DEL or C1 character. The parsed checks below then show that the escapes still
    // stand for the original characters.
    EXPECT_NE(json.Out.find(R"("name": "a\u0081\u0083\u0088\u0090\u0098\u0001\u001b\u007f)"
                            "\xC5\xA1"
                            R"(z",)"),
              std::string::npos)
        << json.Out;
    const auto parsed = nlohmann::json::parse(json.Out);
    EXPECT_EQ(parsed[1]["name"], "a\u0081\u0083\u0088\u0090\u0098\x01\x1b\x7f\u0161z");
    EXPECT_EQ(parsed[2]["name"], "a\tb\nc");
}

// A list longer than a piece of the output: no line lost, doubled or cut
// where one piece ends and the next begins.
TEST_F(CliTest, ALongListComesWholeAndInOrder) {
    TVehicleFileBuilder builder;
    std::string expected;
    // A length of 548 gives a stride of 552, so car 699 starts at 8 + 552 * 699 = 385856. Each
    // 0x1f byte is printed as four characters, which makes a name of at most 26 bytes into a line
    // of up to 98 characters.
    for (int i = 0; i < 700; ++i) {
        const std::string name = "car" + std::to_string(i) + std::string(20, '\x1f');
        builder.AddCar(name, 548);
        std::string escaped = "car" + std::to_string(i);
        for (int k = 0; k < 20; ++k) escaped += "\\x1f";
        expected += std::to_string(i) + '\t' + std::to_string(8 + 552 * i) + '\t' + escaped + '\n';
    }
    builder.Save(Path);
    // Guards the test itself: with fewer cars or shorter lines the comparison below could pass
    // without the output being long enough to be split.
    ASSERT_GT(expected.size(), std::size_t{1} << 16);
    const TRun run = RunTool({"list", Path});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, expected);
}

// Each name printed, given back as CAR, selects its own record: shell
// completion offers them as they are.
TEST_F(CliTest, ListNamesGivesTheNamesThatSelectTheirCar) {
    Builder.SetRawName(0, {'B', 'i', 'g', ' ', '$', '(', 'x', ')', '\'', '"', '*'});
    Builder.SetRawName(2, {0xE8, 'e', 'r', 'n', 0xFD});
    // These records try the reasons for leaving a name out: twin stands for two records, a\tb
    // holds a control character, the empty name selects nothing, and 0 would be taken as the index
    // of another car. The name 7 stays because index and name lead to the same record.
    Builder.AddCar("twin");
    Builder.AddCar("twin");
    Builder.AddCar("a\tb");
    Builder.AddCar("");
    Builder.AddCar("7");  // index 7: selects itself
    Builder.AddCar("0");  // index 8: CAR 0 is the first record
    Save();
    const TRun run = RunTool({"list", Path, "--names"});
    ASSERT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{"Big $(x)'\"*", "alfa", "\xC4\x8D" "ern\xC3\xBD", "7"}));
    for (const auto& name : Lines(run.Out)) {
        const TRun show = RunTool({"show", Path, name, "--json"});
        ASSERT_EQ(show.Status, CliSuccess) << name << ": " << show.Err;
        EXPECT_EQ(nlohmann::json::parse(show.Out)["name"], name);
    }
}

TEST_F(CliTest, EmptyTableListsNothingAndHasNoCarToShow) {
    // A file without records is valid, so list succeeds with no lines and its JSON form still
    // prints an array. Index 0 is then already past the end, and show and set refuse it with the
    // same message.
    TVehicleFileBuilder empty;
    empty.Save(Path);
    const TRun list = RunTool({"list", Path});
    EXPECT_EQ(list.Status, CliSuccess);
    EXPECT_EQ(list.Out, "");
    EXPECT_EQ(RunTool({"list", Path, "--json"}).Out, "[]\n");
    ExpectFileError(RunTool({"show", Path, "0"}), "no car with index 0 (the file holds 0 records)");
    ExpectFileError(RunTool({"set", Path, "0", "Weight=1"}), "no car with index 0 (the file holds 0 records)");
}

TEST_F(CliTest, ShowListsTheValuesInFieldOrderThenRearThenFrontFlag) {
    Save();
    const TRun run = RunTool({"show", Path, "0"});
    ASSERT_EQ(run.Status, CliSuccess) << run.Err;
    const auto lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(FieldCount));
    // rfind with a start position of 0 can match at the beginning of the line and nowhere else, so
    // this is a prefix test. The tab keeps a field name from matching a longer one that begins
    // with it.
    for (int field = 0; field < ValueFieldCount; ++field)
        EXPECT_EQ(lines[static_cast<std::size_t>(field)].rfind(std::string(ValueFields[field].Name) + "\t", 0), 0u);
    // The second column is the display text, the third the stored value. An integer field drops
    // its fraction for display, 1234.7 giving 1234, while a decimal field such as Wheelbase keeps
    // it.
    EXPECT_EQ(lines[0], "Weight\t1234\t1234.7");
    EXPECT_EQ(lines[3], "Wheelbase\t3.7\t3.7");
    EXPECT_EQ(lines[24], "RWDonoff\tchecked\t1");
    EXPECT_EQ(lines[25], "FWDonoff\tunchecked\t0");
}

TEST_F(CliTest, ShowJsonGivesTextShortestValueAndBits) {
    // Offsets passed to SetFloat and SetByte count from the start of the record, length field
    // included, so 44 in record 1 is byte 1792 + 44 = 1836 of the file. The flag gets 2, neither 0
    // nor 1, to tell the checked state apart from the stored byte.
    Builder.SetFloat(1, 44, 1500.0f)
        .SetFloat(1, 88, std::numeric_limits<float>::quiet_NaN())
        .SetFloat(1, 136, 3.7f)
        .SetFloat(1, 172, 0.1f)
        .SetByte(1, 428, 2);
    Save();
    const TRun run = RunTool({"show", Path, "alfa", "--json"});
    ASSERT_EQ(run.Status, CliSuccess) << run.Err;
    // 3.7 and 0.1 as float32 are 3.7000000476837158 and 0.10000000149011612;
    // the shortest text that reads back as the same float32 is printed.
    EXPECT_NE(run.Out.find("\"value\": 3.7,"), std::string::npos) << run.Out;
    // The comma ends the match, so 0.1 followed by more digits would not be found.
    EXPECT_NE(run.Out.find("\"value\": 0.1,"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\"value\": 1500,"), std::string::npos) << run.Out;

    const auto car = nlohmann::json::parse(run.Out);
    EXPECT_EQ(car["index"], 1);
    EXPECT_EQ(car["offset"], 1792);
    EXPECT_EQ(car["name"], "alfa");
    EXPECT_EQ(car["text"], "Caesar 8C 2300 Racing (alfa)");
    const auto& fields = car["fields"];
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(FieldCount));
    EXPECT_EQ(fields[0], nlohmann::json({{"name", "Weight"},
                                         {"offset", 1836},
                                         {"class", "integer"},
                                         {"text", "1500"},
                                         {"value", 1500},
                                         {"bits", "44bb8000"}}));
    // Needed beside the comparison above, because nlohmann::json treats 1500 and 1500.0 as equal;
    // this shows that the number was written without a fraction.
    EXPECT_TRUE(fields[0]["value"].is_number_integer());
    EXPECT_EQ(fields[1]["name"], "HitPoints");
    // JSON has no number for NaN, so value is null and the stored pattern can be read from bits
    // alone.
    EXPECT_TRUE(fields[1]["value"].is_null());
    EXPECT_EQ(fields[1]["bits"], "7fc00000");
    EXPECT_EQ(fields[2]["name"], "TurnRadius");
    EXPECT_EQ(fields[2]["class"], "decimal");
    EXPECT_EQ(fields[2]["text"], "0.1");
    EXPECT_EQ(fields[2]["bits"], "3dcccccd");
    EXPECT_EQ(fields[24], nlohmann::json({{"name", "RWDonoff"},
                                          {"offset", 1792 + 547},
                                          {"class", "flag"},
                                          {"checked", true},
                                          {"value", 1},
                                          {"bits", "01"}}));
    // A stored 2 counts as unchecked, yet value and bits still report the byte as it is.
    EXPECT_EQ(fields[25], nlohmann::json({{"name", "FWDonoff"},
                                          {"offset", 1792 + 428},
                                          {"class", "flag"},
                                          {"checked", false},
                                          {"value", 2},
                                          {"bits", "02"}}));
}

// 1.0000637 as float32 goes through a double as 1.0000637000000001.
TEST_F(CliTest, ShowJsonValueIsTheShortestWhereADoubleWouldPrintMore) {
    Builder.SetFloat(0, 48, 1.0000637f);
    Save();
    const TRun run = RunTool({"show", Path, "0", "--json"});
    ASSERT_EQ(run.Status, CliSuccess) << run.Err;
    // The text is searched instead of the parsed value, since parsing yields a double and loses
    // how the number was spelt.
    EXPECT_NE(run.Out.find("\"value\": 1.0000637,"), std::string::npos) << run.Out;
}

TEST_F(CliTest, SetChangesExactlyTheFourBytesOfTheValue) {
    Save();
    const Bytes before = File();
    const TRun run = RunTool({"set", Path, "1", "Weight=1300"});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "Weight\t1300\t1300\n");
    EXPECT_EQ(run.Err, "");
    // The expected file is the old one with four bytes replaced, so a stray change elsewhere fails
    // the comparison too. 1300 as float32 is 0x44A28000, stored low byte first at 1792 + 44 =
    // 1836.
    Bytes expected = before;
    const Bytes weight = {0x00, 0x80, 0xA2, 0x44};
    std::copy(weight.begin(), weight.end(), expected.begin() + 1836);
    EXPECT_EQ(File(), expected);
    EXPECT_FALSE(std::filesystem::exists(BackupPath));
}

TEST_F(CliTest, SetWritesTheTypedFractionOfAnIntegerField) {
    Save();
    const Bytes before = File();
    // Gears is shown as an integer, but that cut applies to the display and not to what is stored:
    // 12.5 is written as 0x41480000, and the output gives 12 beside 12.5.
    const TRun run = RunTool({"set", Path, "alfa", "Gears=12.5"});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "Gears\t12\t12.5\n");
    Bytes expected = before;
    const Bytes gears = {0x00, 0x00, 0x48, 0x41};
    std::copy(gears.begin(), gears.end(), expected.begin() + 1792 + 120);
    EXPECT_EQ(File(), expected);
}

TEST_F(CliTest, SetLeavesAValueWhoseTextIsItsDisplayText) {
    // Weight holds 1234.7 and is displayed as 1234, so typing 1234 counts as leaving it alone;
    // writing it would lose the .7. The three items all match what is shown, hence the empty
    // output and the untouched file.
    Builder.SetFloat(1, 44, 1234.7f).SetFloat(1, 136, 3.7f);
    Save();
    const Bytes before = File();
    const TRun run = RunTool({"set", Path, "1", "Weight=1234", "Wheelbase=3.7", "RWDonoff=1", "--backup"});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(File(), before);
    // Nothing to write, so no backup either.
    EXPECT_FALSE(std::filesystem::exists(BackupPath));
}

TEST_F(CliTest, SetWritesInFieldOrderAndFlagsAsOneByte) {
    Save();
    const Bytes before = File();
    // The items are given in the reverse of field order, so the output below shows that the order
    // comes from the field table and not from the command line.
    const TRun run = RunTool({"set", Path, "0", "FWDonoff=1", "Wheelbase=4.25", "Weight=1300"});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "Weight\t1300\t1300\nWheelbase\t4.25\t4.25\nFWDonoff\tchecked\t1\n");
    Bytes expected = before;
    const Bytes weight = test::LittleEndianFloat(1300.0f);
    const Bytes wheelbase = test::LittleEndianFloat(4.25f);
    std::copy(weight.begin(), weight.end(), expected.begin() + 8 + 44);
    std::copy(wheelbase.begin(), wheelbase.end(), expected.begin() + 8 + 136);
    expected[8 + 428] = 1;
    EXPECT_EQ(File(), expected);
}

TEST_F(CliTest, SetRefusesAnyBadItemAndWritesNothing) {
    Save();
    const Bytes before = File();
    // Many cases put a valid Weight=1300 before the bad item: if items were written as they were
    // read, 1300 would be left in the file. 1e39 is well formed but above the float32 maximum of
    // about 3.4e38, and INF is recognised but not finite, so both get messages of their own.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"Weight=1300", "Weigth=5"}, "unknown field 'Weigth'; did you mean 'Weight'?"},
        {{"weight=1300"}, "unknown field 'weight'; did you mean 'Weight'?"},  // names are case-sensitive
        {{"Weight=1300", "HitPoints=1..2"}, "HitPoints: '1..2' is not a valid floating point value"},
        {{"Weight=1300", "HitPoints="}, "HitPoints: '' is not a valid floating point value"},
        {{"Weight=1300,5"}, "Weight: '1300,5' is not a valid floating point value"},  // "," is never the separator
        {{"Weight=1e39"}, "Weight: '1e39' is out of the range of a 32-bit floating point value"},
        {{"Weight=INF"}, "Weight: 'INF' is not a finite number"},
        {{"Weight=1300", "FWDonoff=2"}, "FWDonoff takes 0 or 1, not \"2\""},
        {{"Weight=1300", "RWDonoff=yes"}, "RWDonoff takes 0 or 1, not \"yes\""},
        {{"Weight=1300", "Weight=1400"}, "field Weight is given more than once"},
    };
    for (const auto& [items, message] : cases) {
        std::vector<std::string> args = {"set", Path, "1"};
        args.insert(args.end(), items.begin(), items.end());
        // With --backup given, a refusal that came after the backup was made would leave a file
        // behind and fail the check below.
        args.push_back("--backup");
        ExpectFileError(RunTool(args), message);
        EXPECT_EQ(File(), before) << items.back();
        EXPECT_FALSE(std::filesystem::exists(BackupPath)) << items.back();
    }
}

TEST_F(CliTest, SetDoesNotRewriteAFlagThatWasNotNamed) {
    // The stored 2 is shown as unchecked. Saving a change to Weight would alter that byte as well,
    // so set refuses until the flag is named and the user has chosen its value.
    Builder.SetByte(1, 428, 2);
    Save();
    const Bytes before = File();
    ExpectFileError(RunTool({"set", Path, "1", "Weight=1300"}),
                    "car 1 holds 2 in FWDonoff, which the save would change; give FWDonoff=0 or FWDonoff=1 as well");
    EXPECT_EQ(File(), before);

    // 1389 is the display text of the stored 1389.0375, so no field changes, nothing is saved and
    // the unusual flag byte is no obstacle.
    EXPECT_EQ(RunTool({"set", Path, "1", "Weight=1389"}).Status, CliSuccess) << "nothing to write";
    EXPECT_EQ(File(), before);

    // Naming the flag counts as a change although 2 was already shown as unchecked: the byte goes
    // from 2 to 0 and the line is printed.
    const TRun run = RunTool({"set", Path, "1", "Weight=1300", "FWDonoff=0"});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "Weight\t1300\t1300\nFWDonoff\tunchecked\t0\n");
    EXPECT_EQ(File()[1792 + 428], 0);
}

TEST_F(CliTest, CarsAreChosenByIndexOrByExactlyOneName) {
    Builder.AddCar("alfa");
    Save();
    // Whole outputs are compared, so a name and an index have to reach the same record. Leading
    // zeros are allowed: 002 is index 2.
    EXPECT_EQ(RunTool({"show", Path, "fordtco"}).Out, RunTool({"show", Path, "0"}).Out);
    EXPECT_EQ(RunTool({"show", Path, "custom"}).Out, RunTool({"show", Path, "002"}).Out);
    const Bytes before = File();
    // A CAR made of digits is taken as an index even when it is too big for 64 bits, as
    // 99999999999999999999 is; it has to be refused with its digits as typed and must not wrap
    // round to a small index. Names are matched with their case, so Fordtco is not fordtco.
    const std::pair<std::string, std::string> cars[] = {
        {"4", "no car with index 4 (the file holds 4 records)"},
        {"99999999999999999999", "no car with index 99999999999999999999 (the file holds 4 records)"},
        {"nosuch", "no car named \"nosuch\""},
        {"Fordtco", "no car named \"Fordtco\""},
        {"alfa", "the name \"alfa\" names 2 records (1, 3); give an index"},
        {"", "no car named \"\""},
    };
    for (const auto& [car, message] : cars) {
        ExpectFileError(RunTool({"show", Path, car}), message);
        ExpectFileError(RunTool({"set", Path, car, "Weight=1300"}), message);
        // The bad car is tried as source and as destination, since copy has to resolve both before
        // it writes.
        ExpectFileError(RunTool({"copy", Path, car, "0"}), message);
        ExpectFileError(RunTool({"copy", Path, "0", car}), message);
    }
    ExpectFileError(RunTool({"copy", Path, "1", "alfa"}), "the name \"alfa\" names 2 records (1, 3); give an index");
    // fordtco and 0 are spelt differently but resolve to the same record, so the check has to
    // compare the records chosen and not the words given.
    ExpectFileError(RunTool({"copy", Path, "fordtco", "0"}), "Can not copy information to the same car");
    EXPECT_EQ(File(), before);
}

// The same status in every command, diff and check included: their 1 tells
// what they found.
TEST_F(CliTest, CommandLineMistakesExitWithTwoInEveryCommand) {
    Save();
    const Bytes before = File();
    // Path holds a valid file, so these failures come from the arguments. Some options are real
    // ones given to the wrong command: list takes --json but not --backup, and set takes --backup
    // but not --json.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"list"},
        {"list", Path, "extra"},
        {"list", Path, "--bogus"},
        {"list", Path, "--backup"},
        {"list", Path, "--names", "--json"},
        {"show", Path},
        {"set", Path, "0"},
        {"set", Path, "0", "Weight"},
        {"set", Path, "0", "=1300"},
        {"set", Path, "0", "Weight=1300", "--json"},
        {"copy", Path, "0"},
        {"fields", "extra"},
        {"diff", Path},
        {"diff", Path, Path, "--backup"},
        {"export", Path, "-o"},
        {"export", Path, "--bogus"},
        {"import", Path},
        {"import", Path, Path, "--json"},
        {"check"},
        {"check", Path, "--csv"},
        {"--frob"},
    };
    for (const auto& args : cases) {
        std::string what;
        for (const auto& arg : args) what += arg + " ";
        ExpectError(RunTool(args), CliUsageError, what);
    }
    EXPECT_EQ(RunTool({"frobnicate", Path}).Err, "ombrelux-cli: unknown command \"frobnicate\"; see --help\n");
    EXPECT_EQ(RunTool({"--frob"}).Err, "ombrelux-cli: The following argument was not expected: --frob\n");
    EXPECT_EQ(RunTool({}).Err, "ombrelux-cli: a command is required; see --help\n");
    EXPECT_EQ(File(), before);
}

// A name that differs only in case comes first, then the nearest by edits;
// a name near none gets no question.
TEST_F(CliTest, UnknownFieldNamesAreAnsweredWithTheClosestName) {
    Save();
    const Bytes before = File();
    // MaxRPN has one wrong letter, Gear lacks one and HitPionts has two swapped, all close enough
    // for a suggestion. Frobnicate and x are not, and because the whole error text is compared
    // below, an added question would fail the test.
    const std::pair<std::string, std::string> cases[] = {
        {"weight", "unknown field 'weight'; did you mean 'Weight'?"},
        {"MAXRPM", "unknown field 'MAXRPM'; did you mean 'MaxRPM'?"},
        {"powerbandrpmlo", "unknown field 'powerbandrpmlo'; did you mean 'PowerBandRPMlo'?"},
        {"MaxRPN", "unknown field 'MaxRPN'; did you mean 'MaxRPM'?"},
        {"Gear", "unknown field 'Gear'; did you mean 'Gears'?"},
        {"HitPionts", "unknown field 'HitPionts'; did you mean 'HitPoints'?"},
        {"Frobnicate", "unknown field 'Frobnicate'"},
        {"x", "unknown field 'x'"},
    };
    for (const auto& [name, message] : cases) {
        const TRun run = RunTool({"set", Path, "0", name + "=1"});
        EXPECT_EQ(run.Status, CliInputError) << name;
        EXPECT_EQ(run.Err, "ombrelux-cli: " + Path + ": " + message + "\n");
    }
    EXPECT_EQ(File(), before);
}

TEST_F(CliTest, FieldsListsEveryNameWithCaptionOffsetAndKind) {
    const TRun run = RunTool({"fields"});
    EXPECT_EQ(run.Status, CliSuccess);
    EXPECT_EQ(run.Err, "");
    const auto lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(FieldCount));
    EXPECT_EQ(lines[0], "Weight\tHmotnost v kg\t44\tvalue");
    EXPECT_EQ(lines[2], "TurnRadius\tPolom\u011br ot\u00e1\u010den\u00ed\t172\tvalue");
    EXPECT_EQ(lines[23], "SpeedModifier\tModifik\u00e1tor rychlosti\t128\tvalue");
    EXPECT_EQ(lines[24], "RWDonoff\tPohon zadn\u00edch kol\t547\tflag");
    EXPECT_EQ(lines[25], "FWDonoff\tPohon p\u0159edn\u00edch kol\t428\tflag");
    for (int field = 0; field < FieldCount; ++field)
        EXPECT_TRUE(lines[static_cast<std::size_t>(field)].starts_with(std::string(FieldName(field)) + "\t"));
}

TEST_F(CliTest, MalformedFilesAreRefusedWithOneLine) {
    // The two records are real whatever the count claims, so the file stays 8 + 2 * 1784 = 3576
    // bytes long, the size quoted in the messages.
    const auto withCount = [](std::int32_t count) {
        TVehicleFileBuilder builder;
        builder.AddCar("fordtco");
        builder.AddCar("alfa");
        builder.SetCount(count);
        return builder.Bytes();
    };
    // The length field of the second record (at 1792) overwritten.
    const auto withLength = [&withCount](std::int32_t length) {
        // The length is written low byte first. It is shifted as an unsigned number so that
        // negative values give their two's complement bytes: -1784 is 0xFFFFF908 and is stored as
        // 08 F9 FF FF.
        Bytes bytes = withCount(2);
        for (int i = 0; i < 4; ++i)
            bytes[1792 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
        return bytes;
    };
    // Record 1 should end at 1792 + 4 + 1780 = 3576; ten bytes less leaves 3566 and cuts into its
    // end while record 0 stays whole.
    Bytes cut = withCount(2);
    cut.resize(cut.size() - 10);
    // The last two lengths aim at the arithmetic. From 1792, a length of -1784 would lead back to
    // byte 12, inside record 0. 2147483639 fits in 32 bits, but 1792 + 4 + 2147483639 does not, so
    // an end computed in 32-bit signed numbers would overflow and could seem to lie within the
    // file.
    const struct {
        const char* What;
        Bytes Contents;
    } cases[] = {
        {"negative record count -1", withCount(-1)},
        {"record count 1000 does not fit in a file of 3576 bytes", withCount(1000)},
        {"record count 2147483647 does not fit in a file of 3576 bytes",
         withCount(std::numeric_limits<std::int32_t>::max())},
        {"record 1 at offset 1792 reaches past the end of the file (length 1780, file size 3566)", cut},
        {"record 1 at offset 1792 is too short (length 100, at least 548 needed)", withLength(100)},
        {"record 1 at offset 1792 is too short (length -1784, at least 548 needed)", withLength(-1784)},
        {"record 1 at offset 1792 reaches past the end of the file (length 2147483639, file size 3576)",
         withLength(std::numeric_limits<std::int32_t>::max() - 8)},
        {"the file is too short for a header (6 bytes)", Bytes{0, 1, 2, 3, 1, 0}},
        {"the file is too short for a header (0 bytes)", Bytes{}},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(Path, c.Contents);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"list", Path},
                                                     {"list", Path, "--json"},
                                                     {"show", Path, "0"},
                                                     {"set", Path, "0", "Weight=1300", "--backup"},
                                                     {"copy", Path, "0", "1", "--backup"}}) {
            // Car 0 is intact in several of these files, yet commands that name it fail as well:
            // the file is checked as a whole before a record is used.
            const TRun run = RunTool(args);
            ExpectFileError(run, c.What);
            EXPECT_NE(run.Err.find("invalid vehicle file " + Path + ": "), std::string::npos) << c.What << run.Err;
        }
        EXPECT_EQ(File(), c.Contents) << c.What;
        EXPECT_FALSE(std::filesystem::exists(BackupPath)) << c.What;
    }
}

TEST_F(CliTest, AFileThatCannotBeOpenedGivesTheSystemsReason) {
    // The order of the rounds matters: the first needs nothing at Path, and the folder made in the
    // second stays there. For restore the --from file does not exist either, but the error names
    // Path, so that is the file whose failure is reported.
    for (const bool folder : {false, true}) {
        if (folder) std::filesystem::create_directory(Path);
        const std::string reason = folder ? "Is a directory" : "No such file or directory";
        for (const std::vector<std::string>& args : {std::vector<std::string>{"list", Path},
                                                     {"show", Path, "0"},
                                                     {"set", Path, "0", "Weight=1300"},
                                                     {"copy", Path, "0", "1"},
                                                     {"restore", Path, "--from", Path + ".old"}}) {
            SCOPED_TRACE(args.front() + " " + reason);
            const TRun run = RunTool(args);
            EXPECT_EQ(run.Status, CliInputError);
            EXPECT_EQ(run.Err, "ombrelux-cli: unable to open file for reading " + Path + ": " + reason + "\n");
        }
        EXPECT_EQ(std::filesystem::is_directory(Path), folder);
    }
}

TEST_F(CliTest, BackupHoldsTheFileAsItWasBeforeTheWrite) {
    Save();
    // A backup left from earlier has to be replaced, not kept or added to.
    test::WriteFileBytes(BackupPath, {1, 2, 3});
    const Bytes original = File();
    ASSERT_EQ(RunTool({"set", Path, "1", "Weight=1300", "--backup"}).Status, CliSuccess);
    EXPECT_EQ(ReadFileBytes(BackupPath), original);

    // The second backup holds the state after the set, so one generation is kept and the original
    // is gone from it. The last check makes sure that the copy changed the file, as otherwise an
    // old and a new backup would look alike.
    const Bytes saved = File();
    ASSERT_EQ(RunTool({"copy", Path, "0", "2", "--backup"}).Status, CliSuccess);
    EXPECT_EQ(ReadFileBytes(BackupPath), saved);
    EXPECT_NE(File(), saved);
}

// A write-protected vehicle file is refused whoever runs the tool (root in
// CI), and the refused write replaces no earlier backup.
TEST_F(CliTest, WriteProtectedFileIsRefusedAndTheBackupKept) {
    Save();
    const Bytes original = File();
    test::WriteText(Dir.File("tune.csv"), "name,Weight\r\nalfa,1500\r\n");
    // 1500 differs from the Weight stored for alfa, so set and import have a real change to make
    // and get as far as opening the file for writing.
    const std::vector<std::vector<std::string>> commands = {
        {"set", Path, "alfa", "Weight=1500", "--backup"},
        {"copy", Path, "alfa", "custom", "--backup"},
        {"import", Path, Dir.File("tune.csv"), "--backup"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        // Written anew in each round, so that a backup replaced by one command cannot hide what
        // the next one does.
        test::WriteFileBytes(BackupPath, {1, 2, 3});
        // permissions replaces the whole mode by default, so leaving out owner_write is what makes
        // the file read-only. Write access is given back straight after the command.
        std::filesystem::permissions(Path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        const TRun run = RunTool(command);
        std::filesystem::permissions(Path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(run.Status, CliInputError);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("unable to open file for writing " + Path + ": Permission denied"), std::string::npos)
            << run.Err;
        EXPECT_EQ(File(), original);
        EXPECT_EQ(ReadFileBytes(BackupPath), (Bytes{1, 2, 3}));
        // The three entries are the vehicle file, the CSV file and the backup; a temporary file
        // left by the refused write would be a fourth.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 3);
    }
}

TEST_F(CliTest, WithoutBackupNoBackupFileAppears) {
    Save();
    ASSERT_EQ(RunTool({"set", Path, "1", "Weight=1300"}).Status, CliSuccess);
    ASSERT_EQ(RunTool({"copy", Path, "0", "2"}).Status, CliSuccess);
    EXPECT_FALSE(std::filesystem::exists(BackupPath));
    // The vehicle file is the one entry, so neither command leaves a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);
}

TEST_F(CliTest, CopyReplacesOnlyTheBodyOfTheDestination) {
    Save();
    const Bytes before = File();
    const TRun run = RunTool({"copy", Path, "fordtco", "custom"});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
    const Bytes after = File();
    // The body begins at 36, after 4 bytes of length and 32 of name, and ends at 1784, which makes
    // 1748 bytes. This loop would also pass if nothing had changed, so the slices below confirm
    // that the body arrived and that length and name stayed.
    for (const std::size_t offset : Differences(before, after)) {
        EXPECT_GE(offset, 3576u + 36);
        EXPECT_LT(offset, 3576u + 1784);
    }
    EXPECT_EQ(Slice(after, 3576 + 36, 1748), Slice(before, 8 + 36, 1748));
    EXPECT_EQ(Slice(after, 3576, 36), Slice(before, 3576, 36));
}

// The copy is in the file and confirmed: a file that cannot be opened
// afterwards does not make it a failure.
TEST_F(CliTest, ACopyMadeIsNotTurnedIntoAFailureByWhatComesAfterIt) {
    Save();
    test::TFaultyFileSystem files;
    bool wrote = false;
    // The hook is told of each file operation before it happens. Closes seen before the first
    // write belong to reading and are ignored; from the first close after a write, Path can no
    // longer be opened, so a command that went back to the file would fail here.
    files.Before = [&](const std::string& what) {
        if (what == "write") wrote = true;
        if (what == "close" && wrote) files.Unopenable.push_back(Path);
    };
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"copy", Path, "fordtco", "custom"}, in, out, err, files), CliSuccess) << err.str();
    EXPECT_EQ(err.str(), "");
    // Builder still holds the contents from before the copy, so its bytes serve as the source to
    // compare with.
    EXPECT_EQ(Slice(File(), 3576 + 36, 1748), Slice(Builder.Bytes(), 8 + 36, 1748));
}

TEST_F(CliTest, CopyRefusesARecordShorterThanTheBody) {
    // A length of 600 is above the minimum of 548, so the file itself is accepted, but the record
    // takes 604 bytes and cannot give or receive a body that reaches to 1784. Both directions are
    // tried.
    Builder.AddCar("short", 600);
    Save();
    const Bytes before = File();
    ExpectFileError(RunTool({"copy", Path, "0", "short", "--backup"}),
                    "cannot copy: short is shorter than 1784 bytes; nothing was written");
    ExpectFileError(RunTool({"copy", Path, "short", "0"}),
                    "cannot copy: short is shorter than 1784 bytes; nothing was written");
    EXPECT_EQ(File(), before);
}

TEST_F(CliTest, VersionAndHelp) {
    const TRun version = RunTool({"--version"});
    EXPECT_EQ(version.Status, CliSuccess);
    EXPECT_EQ(version.Out, "ombrelux-cli 0.1.0\n");
    EXPECT_EQ(version.Err, "");

    const TRun help = RunTool({"--help"});
    EXPECT_EQ(help.Status, CliSuccess);
    // This looks for the command names anywhere in the help text, so its layout and wording can
    // change freely.
    for (const char* command : {"list", "show", "fields", "set", "copy", "diff", "export", "import", "check"})
        EXPECT_NE(help.Out.find(command), std::string::npos) << command;
    const TRun setHelp = RunTool({"set", "--help"});
    EXPECT_EQ(setHelp.Status, CliSuccess);
    EXPECT_NE(setHelp.Out.find("FIELD=TEXT"), std::string::npos);
    EXPECT_NE(setHelp.Out.find("--backup"), std::string::npos);
}

// A locale that writes 1792 as "1.792" and 3.7 as "3,7".
struct TGroupingPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The characters of the grouping string are read as numbers: the escape gives a byte of value
    // 3, groups of three digits, where the digit '3' would mean 51.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(CliTest, NumbersKeepTheFullStopWhateverTheLocale) {
    Save();
    std::ostringstream out;
    std::ostringstream err;
    // The locale takes ownership of the facet and deletes it with its last copy, so there is no
    // delete here. RunCli is called directly because the test has to supply a stream with its own
    // locale.
    out.imbue(std::locale(out.getloc(), new TGroupingPunct));
    ASSERT_EQ(RunCli({"list", Path}, out, err), CliSuccess);
    EXPECT_EQ(Lines(out.str())[1], "1\t1792\tCaesar 8C 2300 Racing (alfa)");

    // str("") drops the text but leaves the locale on the stream, so the next command is tried
    // under the same conditions.
    out.str("");
    ASSERT_EQ(RunCli({"show", Path, "0"}, out, err), CliSuccess);
    EXPECT_EQ(Lines(out.str())[3], "Wheelbase\t3.7\t3.7");

    out.str("");
    ASSERT_EQ(RunCli({"set", Path, "2", "Wheelbase=4.5"}, out, err), CliSuccess) << err.str();
    EXPECT_EQ(out.str(), "Wheelbase\t4.5\t4.5\n");
}

}  // namespace
}  // namespace ombrelux
