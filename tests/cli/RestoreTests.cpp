// ombrelux-cli restore: the backup's values of the chosen cars written back,
// only where they differ, through the same checked writes as set and import.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "cli/Cli.h"

namespace ombrelux {
namespace {

using test::ReadFileBytes;
using test::RunTool;
using test::TRun;
using test::TVehicleFileBuilder;
using test::WriteText;
using Bytes = test::Bytes;

class RestoreTest : public test::TCliFixture {
protected:
    // The backup holds the cars as built; the file then has two of alfa's
    // values and one of fordtco's changed.
    void SetUp() override {
        Save();
        Backup = File();
        std::filesystem::copy_file(Path, BackupPath);
        ASSERT_EQ(RunTool({"set", Path, "alfa", "Weight=1300", "Gears=4.5"}).Status, CliSuccess);
        ASSERT_EQ(RunTool({"set", Path, "fordtco", "Weight=999"}).Status, CliSuccess);
        Changed = File();
    }

    Bytes Backup;
    Bytes Changed;
};

TEST_F(RestoreTest, PutsTheChosenCarsBackAndPrintsEachValue) {
    const std::string alfa = "1\tCaesar 8C 2300 Racing (alfa)\t";
    const TRun dry = RunTool({"restore", Path, "alfa", "--dry-run"});
    EXPECT_EQ(dry.Status, CliSuccess) << dry.Err;
    EXPECT_EQ(dry.Out, alfa + "Weight\t1300 -> 1389\t1300 -> 1389.0375\n" + alfa + "Gears\t4 -> 3\t4.5 -> 3.375\n");
    EXPECT_EQ(File(), Changed) << "a dry run writes nothing";

    const TRun run = RunTool({"restore", Path, "alfa"});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, dry.Out);
    TVehicleFileBuilder expected = Builder;
    expected.SetFloat(0, 44, 999.0f);
    EXPECT_EQ(File(), expected.Bytes()) << "only alfa's values go back";
    EXPECT_EQ(ReadFileBytes(BackupPath), Backup) << "the backup restored from is kept";

    const TRun all = RunTool({"restore", Path});
    EXPECT_EQ(all.Status, CliSuccess) << all.Err;
    EXPECT_EQ(all.Out, "0\tBolt Ace Coupe (fordtco)\tWeight\t999 -> 1234\t999 -> 1234.7\n");
    EXPECT_EQ(File(), Backup);
    const TRun again = RunTool({"restore", Path});
    EXPECT_EQ(again.Status, CliSuccess);
    EXPECT_EQ(again.Out, "") << "nothing differs, nothing is written";
}

TEST_F(RestoreTest, RestoresFromAnotherBackupByCarName) {
    // The cars stand in another order there: they are found by name.
    TVehicleFileBuilder other;
    other.AddCar("custom");
    other.AddCar("alfa");
    other.SetFloat(1, 44, 2000.0f);
    const std::string from = Dir.File("old cars.bin");
    other.Save(from);
    const TRun run = RunTool({"restore", Path, "1", "--from", from});
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(run.Out, "1\tCaesar 8C 2300 Racing (alfa)\tWeight\t1300 -> 2000\t1300 -> 2000\n"
                       "1\tCaesar 8C 2300 Racing (alfa)\tGears\t4 -> 3\t4.5 -> 3.375\n");
    EXPECT_EQ(ReadFileBytes(from), other.Bytes());
}

// A car given by index is found by index: in the backup, the car at the same
// index when it has the same name, so that cars that share a name are told
// apart; elsewhere in the backup only a name held once finds it.
TEST_F(RestoreTest, CarsThatShareANameAreRestoredByTheirIndex) {
    TVehicleFileBuilder twins;
    twins.AddCar("fordtco");
    twins.AddCar("alfa");
    twins.AddCar("alfa");
    twins.Save(BackupPath);
    TVehicleFileBuilder changed = twins;
    changed.SetFloat(1, 44, 1111.0f).SetFloat(2, 44, 2222.0f);
    changed.Save(Path);

    const TRun one = RunTool({"restore", Path, "2"});
    EXPECT_EQ(one.Status, CliSuccess) << one.Err;
    ASSERT_EQ(test::Lines(one.Out).size(), 1u) << one.Out;
    EXPECT_EQ(one.Out.rfind("2\t", 0), 0u) << one.Out;
    TVehicleFileBuilder expected = twins;
    expected.SetFloat(1, 44, 1111.0f);
    EXPECT_EQ(File(), expected.Bytes()) << "only car 2 goes back";

    const TRun all = RunTool({"restore", Path});
    EXPECT_EQ(all.Status, CliSuccess) << all.Err;
    EXPECT_EQ(File(), twins.Bytes());

    // In this backup car 2 is another car, and "alfa" names two.
    TVehicleFileBuilder moved;
    moved.AddCar("alfa");
    moved.AddCar("alfa");
    moved.AddCar("fordtco");
    moved.Save(Dir.File("moved.bak"));
    changed.Save(Path);
    const TRun refused = RunTool({"restore", Path, "2", "--from", Dir.File("moved.bak")});
    ExpectError(refused, CliInputError, "moved");
    EXPECT_EQ(refused.Err, "ombrelux-cli: " + Path + ": the car \"alfa\", not once in the backup " +
                               Dir.File("moved.bak") + "; nothing was written\n");
    EXPECT_EQ(File(), changed.Bytes());
}

// Each refusal names what is wrong and writes nothing.
TEST_F(RestoreTest, RefusesWhatCannotBeRestoredAndWritesNothing) {
    WriteText(Dir.File("broken.bak"), "no vehicle file");
    TVehicleFileBuilder fewer;
    fewer.AddCar("alfa");
    fewer.Save(Dir.File("fewer.bak"));
    std::filesystem::create_hard_link(Path, Dir.File("hard.bak"));
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Error;
    };
    const std::vector<TCase> cases = {
        {{"--backup"}, CliUsageError,
         "restore makes no backup: it would replace " + BackupPath + ", which it restores from"},
        {{"--from", Path}, CliInputError, Path + " is the vehicle file itself: there is nothing to restore from"},
        {{"--from", Dir.File("hard.bak")}, CliInputError,
         Dir.File("hard.bak") + " is the vehicle file itself: there is nothing to restore from"},
        {{"--from", Dir.File("none.bak")}, CliInputError,
         "unable to open file for reading " + Dir.File("none.bak") + ": No such file or directory"},
        {{"--from", Dir.File("broken.bak")}, CliInputError,
         "invalid vehicle file " + Dir.File("broken.bak") + ": record count 1667852389 does not fit in a file of 15 bytes"},
        {{"alfa", "1"}, CliInputError, Path + ": car 1 is chosen twice"},
        {{"fordtco", "--from", Dir.File("fewer.bak")}, CliInputError,
         Path + ": the car \"fordtco\", not once in the backup " + Dir.File("fewer.bak") + "; nothing was written"},
        {{"--from", Dir.File("fewer.bak")}, CliInputError,
         Path + ": 2 cars, \"fordtco\", \"custom\", not once in the backup " + Dir.File("fewer.bak") +
             "; nothing was written"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"restore", Path};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRun run = RunTool(args);
        SCOPED_TRACE(c.Error);
        ExpectError(run, c.Status, c.Error);
        EXPECT_EQ(run.Err, "ombrelux-cli: " + c.Error + "\n");
        EXPECT_EQ(File(), Changed);
        EXPECT_EQ(ReadFileBytes(BackupPath), Backup);
    }
}

}  // namespace
}  // namespace ombrelux
