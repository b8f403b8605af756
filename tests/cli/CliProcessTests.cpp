// Runs the built ombrelux-cli as its own process: exit statuses, the streams
// and the failures that need another user.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux {
namespace {

using test::ReadFileBytes;
using test::ReadText;
using test::TChildProcess;
using test::TTempDir;
using test::TVehicleFileBuilder;

constexpr const char* CliPath = OMBRELUX_CLI_PATH;
constexpr const char* SetprivPath = "/usr/bin/setpriv";

struct TProcessRun {
    int Status = -1;  // exit status, or -1 when the process did not exit normally
    std::string Out;
    std::string Err;
};

// Runs `program` with `args`, its output and errors caught in files of `dir`.
TProcessRun RunProcess(const TTempDir& dir, const std::string& program, const std::vector<std::string>& args) {
    const std::string outPath = dir.File("stdout.txt");
    const std::string errPath = dir.File("stderr.txt");
    std::vector<std::string> command = {program};
    command.insert(command.end(), args.begin(), args.end());

    TProcessRun run;
    run.Status = TChildProcess(command, outPath, errPath).Wait();
    run.Out = ReadText(outPath);
    run.Err = ReadText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

TProcessRun RunCliProcess(const TTempDir& dir, const std::vector<std::string>& args) {
    return RunProcess(dir, CliPath, args);
}

class CliProcessTest : public ::testing::Test {
protected:
    CliProcessTest() {
        Builder.AddCar("fordtco");
        Builder.AddCar("alfa");
        Builder.Save(Path);
    }

    TTempDir Dir;
    const std::string Path = Dir.File("cars.bin");
    TVehicleFileBuilder Builder;
};

TEST_F(CliProcessTest, VersionGoesToStandardOutput) {
    const auto run = RunCliProcess(Dir, {"--version"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "ombrelux-cli 0.1.0\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(CliProcessTest, UsageErrorExitsWithTwoAndOneLine) {
    const auto run = RunCliProcess(Dir, {"frobnicate", Path});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("ombrelux-cli: ", 0), 0u) << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
}

TEST_F(CliProcessTest, MalformedFileExitsWithTwoAndOneLine) {
    Builder.SetCount(-1).Save(Path);
    const auto run = RunCliProcess(Dir, {"show", Path, "0"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("ombrelux-cli: invalid vehicle file " + Path + ": ", 0), 0u) << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
}

TEST_F(CliProcessTest, SetWritesTheValueInPlace) {
    const auto before = ReadFileBytes(Path);
    const auto run = RunCliProcess(Dir, {"set", Path, "1", "Weight=1300"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "Weight\t1300\t1300\n");
    auto expected = before;
    const std::vector<std::uint8_t> weight = {0x00, 0x80, 0xA2, 0x44};
    std::copy(weight.begin(), weight.end(), expected.begin() + 1836);
    EXPECT_EQ(ReadFileBytes(Path), expected);
}

TEST_F(CliProcessTest, DiffAndCheckExitWithZeroOneOrTwo) {
    const std::string copy = Dir.File("copy.bin");
    std::filesystem::copy_file(Path, copy);
    EXPECT_EQ(RunCliProcess(Dir, {"diff", Path, copy}).Status, 0);
    EXPECT_EQ(RunCliProcess(Dir, {"check", copy}).Status, 0);

    ASSERT_EQ(RunCliProcess(Dir, {"set", copy, "0", "Weight=0"}).Status, 0);
    const auto diff = RunCliProcess(Dir, {"diff", Path, copy});
    EXPECT_EQ(diff.Status, 1);
    EXPECT_EQ(diff.Out, "0\tBolt Ace Coupe (fordtco)\tWeight\t1234 -> 0\t1234.7 -> 0\n");
    const auto check = RunCliProcess(Dir, {"check", copy});
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(check.Out, "0\tBolt Ace Coupe (fordtco)\tWeight\tWeight is 0, not above zero\n");

    EXPECT_EQ(RunCliProcess(Dir, {"diff", Path, Dir.File("none.bin")}).Status, 2);
    EXPECT_EQ(RunCliProcess(Dir, {"diff", Path}).Status, 2);
    EXPECT_EQ(RunCliProcess(Dir, {"check", Dir.File("none.bin")}).Status, 2);
}

// `script` run by /bin/sh in `dir`, with the tool's path in $CLI and the vehicle file's in $FILE.
TProcessRun RunShell(const TTempDir& dir, const std::string& script, const std::string& file) {
    return RunProcess(dir, "/bin/sh", {"-c", "CLI='" + std::string(CliPath) + "' FILE='" + file + "'; " + script});
}

TEST_F(CliProcessTest, PipesAndDevicesAreTheStandardStreams) {
    const std::string tune = Dir.File("tune.csv");
    std::ofstream(tune, std::ios::binary) << "name,Weight\r\nalfa,1300\r\n";
    const std::string changed = "1\tCaesar 8C 2300 Racing (alfa)\tWeight\t1389 -> 1300\t1389.0375 -> 1300\n";
    for (const char* source : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(source);
        const auto run = RunShell(Dir, "cat '" + tune + "' | \"$CLI\" import \"$FILE\" " + source + " --dry-run", Path);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, changed);
    }

    const std::string whole = RunCliProcess(Dir, {"export", Path, "--csv"}).Out;
    for (const char* output : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        const auto run = RunShell(Dir, "\"$CLI\" export \"$FILE\" --csv -o " + std::string(output) + " | cat", Path);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, whole);
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(RunCliProcess(Dir, {"export", Path, "-o", "/dev/null"}).Status, 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(CliProcessTest, TheToolsOwnStreamsAreWrittenIntoWhereTheShellOpenedThem) {
    // The stream is opened on out.txt for a group that writes a line before
    // and after the tool: ">>" appends to the line out.txt held, ">" writes
    // after the group's first line.
    const std::string out = Dir.File("out.txt");
    const std::string tune = RunCliProcess(Dir, {"export", Path, "alfa", "--csv"}).Out;
    struct TCase {
        const char* Name;
        const char* Stream;
    };
    // A link of the user's own to the standard output, and the file itself
    // by its name, are the same stream as the system's names.
    const std::string link = Dir.File("stdout-link");
    std::filesystem::create_symlink("/dev/stdout", link);
    const TCase cases[] = {
        {"/dev/stdout", "1"},  {"/dev/fd/1", "1"},          {"/proc/self/fd/1", "1"},
        {"/dev/stderr", "2"},  {"/dev/./fd/../fd/3", "3"}, {"/proc/self/fd/3", "3"},
        {link.c_str(), "1"},   {"/proc/thread-self/fd/1", "1"}, {out.c_str(), "1"},
    };
    for (const auto& c : cases) {
        for (const std::string redirection : {">", ">>"}) {
            SCOPED_TRACE(std::string(c.Name) + " " + c.Stream + redirection);
            std::ofstream(out, std::ios::binary) << "earlier\n";
            const std::string stream = c.Stream;
            const auto run = RunShell(Dir,
                                      "{ echo header >&" + stream + "; \"$CLI\" export \"$FILE\" alfa --csv -o " +
                                          c.Name + "; echo footer >&" + stream + "; } " + stream + redirection +
                                          " '" + out + "'",
                                      Path);
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(ReadText(out), std::string(redirection == ">>" ? "earlier\n" : "") + "header\n" + tune + "footer\n");
        }
    }

    const auto closed = RunShell(Dir, "\"$CLI\" export \"$FILE\" alfa -o /dev/stdout >&-", Path);
    EXPECT_EQ(closed.Status, 2);
    EXPECT_EQ(closed.Err, "ombrelux-cli: unable to open file for writing /dev/stdout: Bad file descriptor\n");

    // A stream opened on the vehicle file or its backup is that file: what
    // any command prints would go into it.
    const auto before = ReadFileBytes(Path);
    const std::string backup = Dir.File("cars.bak");
    std::ofstream(backup, std::ios::binary) << "earlier backup";
    const std::string isTheFile = "ombrelux-cli: /dev/stdout is the vehicle file itself; give the tune another name\n";
    const std::string isTheBackup =
        "ombrelux-cli: /dev/stdout is the backup of " + Path + "; give the tune another name\n";
    const std::pair<std::string, std::string> refused[] = {
        {"export \"$FILE\" alfa -o /dev/stdout >> \"$FILE\"", isTheFile},
        {"export \"$FILE\" -o - >> \"$FILE\"", isTheFile},
        {"export \"$FILE\" 1<> \"$FILE\"", isTheFile},
        {"list \"$FILE\" >> \"$FILE\"", isTheFile},
        {"set \"$FILE\" alfa Weight=1 >> \"$FILE\"", isTheFile},
        {"export \"$FILE\" >> '" + backup + "'", isTheBackup},
    };
    for (const auto& [command, message] : refused) {
        SCOPED_TRACE(command);
        const auto itself = RunShell(Dir, "\"$CLI\" " + command, Path);
        EXPECT_EQ(itself.Status, 2);
        EXPECT_EQ(itself.Err, message);
        EXPECT_EQ(ReadFileBytes(Path), before);
        EXPECT_EQ(ReadText(backup), "earlier backup");
    }
}

// The device opens; the write is what fails, and the message says so.
TEST_F(CliProcessTest, AnOutputFileThatTakesNoBytesIsReportedAsUnwritten) {
    const auto run = RunCliProcess(Dir, {"export", Path, "-o", "/dev/full"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "ombrelux-cli: unable to write to file /dev/full: No space left on device\n");
}

TEST_F(CliProcessTest, AnUnreadableStandardInputGivesTheSystemsReason) {
    struct TCase {
        std::string Redirection;
        const char* Reason;
    };
    const TCase cases[] = {{"< '" + Dir.Path() + "'", "Is a directory"}, {"<&-", "Bad file descriptor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Redirection);
        const auto run = RunShell(Dir, "\"$CLI\" import \"$FILE\" - " + c.Redirection, Path);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "ombrelux-cli: unable to read the standard input: " + std::string(c.Reason) + "\n");
    }
}

TEST_F(CliProcessTest, AnOutputThatCannotBeWrittenExitsWithTwo) {
    for (const std::string command : {"--help", "--version", "list --help", "fields", "show \"$FILE\" alfa"}) {
        for (const std::string redirection : {"> /dev/full", ">&-"}) {
            SCOPED_TRACE(command + " " + redirection);
            const auto run = RunShell(Dir, "\"$CLI\" " + command + " " + redirection, Path);
            EXPECT_EQ(run.Status, 2);
            EXPECT_EQ(run.Err, "ombrelux-cli: unable to write the output\n");
        }
    }
}

TEST_F(CliProcessTest, ValuesWrittenWithoutAReportAreNotTakenForNothing) {
    const auto before = ReadFileBytes(Path);
    const auto run = RunShell(Dir, "\"$CLI\" set \"$FILE\" 1 Weight=1300 > /dev/full", Path);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "ombrelux-cli: values were written to " + Path + ", but the report could not be printed\n");
    EXPECT_NE(ReadFileBytes(Path), before);
}

// Started with its output closed, the tool would hand the output's number to
// the next file it opens: the vehicle file, open while the report of a long
// import is printed. The report must fail, never land in the file.
TEST_F(CliProcessTest, AClosedOutputNeverWritesIntoTheVehicleFile) {
    TVehicleFileBuilder many;
    std::string tune = "name,Weight,Gears,MaxRPM\r\n";
    for (int car = 0; car < 400; ++car) {
        const std::string name = "car" + std::to_string(car);
        many.AddCar(name);
        tune += name + ",1300,5,7000\r\n";
    }
    many.Save(Path);
    std::ofstream(Dir.File("tune.csv"), std::ios::binary) << tune;
    const auto run = RunShell(Dir, "\"$CLI\" import \"$FILE\" '" + Dir.File("tune.csv") + "' >&-", Path);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "ombrelux-cli: values were written to " + Path + ", but the report could not be printed\n");

    TVehicleFileBuilder imported = many;
    for (int car = 0; car < 400; ++car)
        imported.SetFloat(car, 44, 1300.0f).SetFloat(car, 120, 5.0f).SetFloat(car, 60, 7000.0f);
    EXPECT_EQ(ReadFileBytes(Path), imported.Bytes()) << "the file holds the import and nothing else";
}

// File permissions bind only a user other than root.
class CliUnprivilegedTest : public CliProcessTest {
protected:
    void SetUp() override {
        if (geteuid() != 0 || access(SetprivPath, X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
        std::filesystem::permissions(Dir.Path(),
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        if (RunAsNobody({"--version"}).Status != 0) GTEST_SKIP() << "the tool cannot run as an unprivileged user";
    }

    TProcessRun RunAsNobody(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", CliPath};
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(Dir, SetprivPath, all);
    }
};

TEST_F(CliUnprivilegedTest, ReadOnlyFileIsReportedAndUnchanged) {
    chmod(Path.c_str(), 0444);
    const auto before = ReadFileBytes(Path);
    const auto run = RunAsNobody({"set", Path, "1", "Weight=1300", "Gears=5"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "ombrelux-cli: unable to open file for writing " + Path + ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(Path), before);

    const auto copy = RunAsNobody({"copy", Path, "0", "1"});
    EXPECT_EQ(copy.Status, 2);
    EXPECT_EQ(copy.Err, "ombrelux-cli: unable to open file for writing " + Path + ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(Path), before);
}

TEST_F(CliUnprivilegedTest, ImportIntoAReadOnlyFileIsReportedAndUnchanged) {
    const std::string tune = Dir.File("tune.csv");
    std::ofstream(tune, std::ios::binary) << "name,Weight,Gears\r\nalfa,1300,5\r\n";
    chmod(Path.c_str(), 0444);
    const auto before = ReadFileBytes(Path);
    const auto run = RunAsNobody({"import", Path, tune});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "ombrelux-cli: unable to open file for writing " + Path + ": Permission denied\n");
    EXPECT_EQ(ReadFileBytes(Path), before);

    // The folder is root's: no tune can be written into it.
    const auto exported = RunAsNobody({"export", Path, "-o", Dir.File("out.json")});
    EXPECT_EQ(exported.Status, 2);
    EXPECT_EQ(exported.Err,
              "ombrelux-cli: unable to open file for writing " + Dir.File("out.json") + ": Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("out.json")));
}

TEST_F(CliUnprivilegedTest, UnreadableFileIsReported) {
    chmod(Path.c_str(), 0);
    const auto run = RunAsNobody({"list", Path});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "ombrelux-cli: unable to open file for reading " + Path + ": Permission denied\n");
}

TEST_F(CliUnprivilegedTest, WriteProtectedBackupIsKeptInAWritableFolder) {
    // The folder and both files are nobody's own: only the missing write
    // permission protects the backup.
    const std::string backup = Dir.File("cars.bak");
    std::filesystem::copy_file(Path, backup);
    chmod(backup.c_str(), 0444);
    chmod(Path.c_str(), 0644);
    chown(Dir.Path().c_str(), 65534, 65534);
    chown(Path.c_str(), 65534, 65534);
    chown(backup.c_str(), 65534, 65534);
    const auto before = ReadFileBytes(Path);
    const auto run = RunAsNobody({"set", Path, "1", "Weight=1300", "--backup"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "ombrelux-cli: " + Path + ": unable to make the backup " + backup +
                           "; nothing was written: The file is write-protected\n");
    EXPECT_EQ(ReadFileBytes(Path), before);
    EXPECT_EQ(ReadFileBytes(backup), before);
    EXPECT_EQ(std::filesystem::status(backup).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
}

TEST_F(CliUnprivilegedTest, FailedBackupWritesNothing) {
    // The file may be written, but no backup can be made beside it.
    chmod(Path.c_str(), 0666);
    chmod(Dir.Path().c_str(), 0555);
    const auto before = ReadFileBytes(Path);
    const auto run = RunAsNobody({"set", Path, "1", "Weight=1300", "--backup"});
    chmod(Dir.Path().c_str(), 0755);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(Path), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    EXPECT_EQ(ReadFileBytes(Path), before);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("cars.bak")));
}

}  // namespace
}  // namespace ombrelux
