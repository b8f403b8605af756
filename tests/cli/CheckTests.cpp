/*
 * Runs the tool's check command on vehicle files built for each test and compares its output, exit
 * status and error text with what is expected. A builder makes the records, a test changes bytes
 * or floats at given offsets and saves them to Path, and RunTool then reads that file. The text
 * form gives one tab-separated line per warning, the JSON form one object per warning. The file
 * has to be saved before the run, except where its absence is the case under test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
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

using CheckTest = test::TCliFixture;

// Comparisons such as NaN <= 0 are false, so a test against zero alone could let it through. Its
// case expects the finite-number message and no second one about zero.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// As MaxRPM it lies above the red line of 4275, so the order rule has nothing to report and the
// one warning is about finiteness.
constexpr float Infinity = std::numeric_limits<float>::infinity();

TEST_F(CheckTest, PlausibleValuesGiveNoWarning) {
    Save();
    const TRun run = RunTool({"check", Path});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "");
    // With no warnings the JSON form still prints an empty array, so a reader gets a valid
    // document, while the text form prints nothing.
    EXPECT_EQ(RunTool({"check", Path, "--json"}).Out, "[]\n");
}

// Each case changes car 1 (alfa: idle 675, power band 1687.5 to 3937.5 with
// its peak at 3150, red line 4275, maximum 4725) and gives the warnings.
TEST_F(CheckTest, WarningsForValuesTheGameIsUnlikelyToTake) {
    const struct {
        const char* What;
        // Called once both cars are in the builder; records count from 0, so index 1 is alfa.
        std::function<void(TVehicleFileBuilder&)> Change;
        // Each string is only the end of an output line, as the loop adds the car in front. Their
        // order counts: "nothing positive" sets Gears before HitPoints, yet HitPoints is reported
        // first.
        std::vector<std::string> Warnings;  // fields, then the message
    } cases[] = {
        {"front flag 2", [](auto& b) { b.SetByte(1, 428, 2); }, {"FWDonoff\tFWDonoff holds 2, not 0 or 1"}},
        {"no drive",
         [](auto& b) { b.SetByte(1, 428, 0).SetByte(1, 547, 0); },
         {"RWDonoff,FWDonoff\tneither RWDonoff nor FWDonoff is set"}},
        {"rear flag 255, front 0",
         [](auto& b) { b.SetByte(1, 428, 0).SetByte(1, 547, 255); },
         {"RWDonoff\tRWDonoff holds 255, not 0 or 1"}},
        {"both flags set", [](auto& b) { b.SetByte(1, 428, 1).SetByte(1, 547, 1); }, {}},
        {"NaN", [](auto& b) { b.SetFloat(1, 88, NaN); }, {"HitPoints\tHitPoints is NAN, not a finite number"}},
        {"minus infinity",
         [](auto& b) { b.SetFloat(1, 136, -Infinity); },
         {"Wheelbase\tWheelbase is -INF, not a finite number"}},
        {"idle above the band",
         [](auto& b) { b.SetFloat(1, 64, 1700); },
         {"IdleRPM,PowerBandRPMlo\tIdleRPM 1700 is above PowerBandRPMlo 1687.5"}},
        {"band start above its peak",
         [](auto& b) { b.SetFloat(1, 80, 3200); },
         {"PowerBandRPMlo,PowerBandPeakRPM\tPowerBandRPMlo 3200 is above PowerBandPeakRPM 3150"}},
        {"peak above the band's end",
         [](auto& b) { b.SetFloat(1, 116, 3937.75f); },
         {"PowerBandPeakRPM,PowerBandRPMhi\tPowerBandPeakRPM 3937.75 is above PowerBandRPMhi 3937.5"}},
        {"red line above the maximum",
         [](auto& b) { b.SetFloat(1, 56, 4725.5f); },
         {"RedLineRPM,MaxRPM\tRedLineRPM 4725.5 is above MaxRPM 4725"}},
        {"red line at the maximum", [](auto& b) { b.SetFloat(1, 56, 4725); }, {}},
        {"maximum not finite",
         [](auto& b) { b.SetFloat(1, 60, Infinity); },
         {"MaxRPM\tMaxRPM is INF, not a finite number"}},
        {"nothing positive",
         [](auto& b) { b.SetFloat(1, 44, 0).SetFloat(1, 120, -1).SetFloat(1, 88, -0.0f); },
         {"Weight\tWeight is 0, not above zero", "HitPoints\tHitPoints is -0, not above zero",
          "Gears\tGears is -1, not above zero"}},
        {"a tiny weight", [](auto& b) { b.SetFloat(1, 44, std::numeric_limits<float>::denorm_min()); }, {}},
        {"several at once",
         [](auto& b) { b.SetByte(1, 428, 0).SetByte(1, 547, 0).SetFloat(1, 64, 5000).SetFloat(1, 120, 0); },
         {"RWDonoff,FWDonoff\tneither RWDonoff nor FWDonoff is set",
          "IdleRPM,PowerBandRPMlo\tIdleRPM 5000 is above PowerBandRPMlo 1687.5", "Gears\tGears is 0, not above zero"}},
    };
    for (const auto& c : cases) {
        // A new builder for each case keeps one case's changes out of the next.
        TVehicleFileBuilder builder;
        builder.AddCar("fordtco");
        builder.AddCar("alfa");
        c.Change(builder);
        builder.Save(Path);
        // Kept to show that check leaves the file as it was, byte for byte.
        const Bytes before = File();
        const TRun run = RunTool({"check", Path});
        std::string expected;
        for (const auto& warning : c.Warnings) expected += "1\tCaesar 8C 2300 Racing (alfa)\t" + warning + "\n";
        EXPECT_EQ(run.Out, expected) << c.What;
        EXPECT_EQ(run.Status, c.Warnings.empty() ? CliSuccess : CliFindings) << c.What;
        EXPECT_EQ(run.Err, "") << c.What;
        EXPECT_EQ(File(), before) << c.What;
    }
}

TEST_F(CheckTest, JsonGivesKindFieldsAndMessage) {
    Builder.SetByte(2, 428, 7).SetFloat(2, 56, 9000);
    Save();
    const TRun run = RunTool({"check", Path, "--json"});
    EXPECT_EQ(run.Status, CliFindings) << run.Err;
    const auto warnings = nlohmann::json::parse(run.Out);
    // An assertion that ends the test here, since indexing a constant JSON array past its end is
    // undefined.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], nlohmann::json({{"index", 2},
                                           {"name", "custom"},
                                           {"text", "custom"},
                                           {"kind", "flag-value"},
                                           {"fields", {"FWDonoff"}},
                                           {"message", "FWDonoff holds 7, not 0 or 1"}}));
    EXPECT_EQ(warnings[1]["kind"], "rpm-order");
    // Two plain strings in braces make a JSON array; an object would need each element to be a key
    // and value pair.
    EXPECT_EQ(warnings[1]["fields"], nlohmann::json({"RedLineRPM", "MaxRPM"}));
}

// check gives 1 for warnings, so every failure is 2.
TEST_F(CheckTest, ErrorsExitWithTwo) {
    // This must come before the Save below, while Path does not exist yet.
    ExpectError(RunTool({"check", Path}), CliInputError, "missing file");
    ExpectError(RunTool({"check"}), CliInputError, "no file");
    ExpectError(RunTool({"check", Path, "--csv"}), CliInputError, "unknown option");
    // The header now claims 1000 records, more than the file holds, so the load fails before any
    // value is checked.
    Builder.SetCount(1000).Save(Path);
    ExpectFileError(RunTool({"check", Path}), "invalid vehicle file " + Path + ": record count 1000 does not fit");
}

}  // namespace
}  // namespace ombrelux
