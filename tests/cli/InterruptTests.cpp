// Ctrl+C during a write of ombrelux-cli: the car in progress is finished,
// the next one is not begun, and what was printed is what was written.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "cli/Cli.h"
#include "support/FaultyFileSystem.h"

namespace ombrelux {
namespace {

using test::Lines;
using test::TVehicleFileBuilder;
using test::WriteText;

constexpr int Cars = 4;
constexpr std::int32_t WeightOffset = 44;
constexpr std::int32_t GearsOffset = 120;

class InterruptTest : public test::TCliFixture {
protected:
    // Four cars whose Weight and Gears the tune changes: two writes a car,
    // as the two fields do not lie side by side.
    InterruptTest() {
        Builder = TVehicleFileBuilder();
        std::string tune = "name,Weight,Gears\r\n";
        for (int car = 0; car < Cars; ++car) {
            Builder.AddCar("car" + std::to_string(car));
            tune += "car" + std::to_string(car) + ",1300,5\r\n";
        }
        Save();
        WriteText(Tune, tune);
    }

    // The file with the first `cars` cars imported.
    std::vector<std::uint8_t> Imported(int cars) const {
        TVehicleFileBuilder expected = Builder;
        for (int car = 0; car < cars; ++car)
            expected.SetFloat(car, WeightOffset, 1300.0f).SetFloat(car, GearsOffset, 5.0f);
        return expected.Bytes();
    }

    const std::string Tune = Dir.File("tune.csv");
};

// SIGINT comes right before the numbered write, as the signal of a Ctrl+C
// pressed at that moment would.
TEST_F(InterruptTest, ImportStopsBeforeTheNextCarAndPrintsExactlyWhatWasWritten) {
    struct TCase {
        bool Backup;
        int Write;
        int Written;  // cars
    };
    const TCase cases[] = {
        {true, 1, 0},   // the backup's copy: the backup is finished, no car begun
        {false, 1, 1},  // the first car's first value: the car is finished
        {false, 4, 2},  // the second car's last value
        {false, 7, 4},  // the last car: nothing is left to stop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("write " + std::to_string(c.Write) + (c.Backup ? " with a backup" : ""));
        Save();
        test::TFaultyFileSystem files;
        int writes = 0;
        files.Before = [&](const std::string& what) {
            if (what == "write" && ++writes == c.Write) std::raise(SIGINT);
        };
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        std::vector<std::string> args = {"import", Path, Tune};
        if (c.Backup) args.push_back("--backup");
        const int status = RunCli(args, in, out, err, files);

        if (c.Backup) {
            EXPECT_EQ(test::ReadFileBytes(BackupPath), Builder.Bytes());
        }
        EXPECT_EQ(File(), Imported(c.Written));
        const std::vector<std::string> lines = Lines(out.str());
        EXPECT_EQ(lines.size(), 2u * c.Written) << out.str();
        std::set<std::string> printed;
        for (const auto& line : lines) printed.insert(line.substr(0, line.find('\t')));
        EXPECT_EQ(printed.size(), static_cast<std::size_t>(c.Written)) << out.str();
        if (c.Written == Cars) {
            EXPECT_EQ(status, CliSuccess);
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_EQ(status, CliInterrupted);
            EXPECT_EQ(err.str(), "ombrelux-cli: " + Path + ": interrupted: " + std::to_string(c.Written) +
                                     " of 4 cars written, each whole, as printed; the others are unchanged\n");
        }
    }
}

// A set is one car: Ctrl+C between its values lets it finish.
TEST_F(InterruptTest, SetFinishesItsCar) {
    test::TFaultyFileSystem files;
    bool raised = false;
    files.Before = [&](const std::string& what) {
        if (what == "write" && !raised) {
            raised = true;
            std::raise(SIGINT);
        }
    };
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"set", Path, "car0", "Weight=1300", "Gears=5"}, in, out, err, files), CliSuccess) << err.str();
    EXPECT_EQ(out.str(), "Weight\t1300\t1300\nGears\t5\t5\n");
    EXPECT_EQ(File(), Imported(1));
}

}  // namespace
}  // namespace ombrelux
