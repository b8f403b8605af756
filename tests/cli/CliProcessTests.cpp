// Runs the built ombrelux-cli as its own process: exit statuses, the streams
// and the failures that need another user.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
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
constexpr const char* SetsidPath = "/usr/bin/setsid";
constexpr const char* ScriptPath = "/usr/bin/script";
// The tool's SIGINT and SIGPIPE as a shell's foreground job has them, whatever
// this test's process ignores.
constexpr const char* DefaultSignals = "/usr/bin/env --default-signal=INT,PIPE";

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
    // Only a tune is told to take another name.
    const std::string isTheFile = "ombrelux-cli: /dev/stdout is the vehicle file itself";
    const std::string isTheBackup = "ombrelux-cli: /dev/stdout is the backup of " + Path;
    const std::string anotherName = "; give the tune another name\n";
    const std::pair<std::string, std::string> refused[] = {
        {"export \"$FILE\" alfa -o /dev/stdout >> \"$FILE\"", isTheFile + anotherName},
        {"export \"$FILE\" -o - >> \"$FILE\"", isTheFile + anotherName},
        {"export \"$FILE\" 1<> \"$FILE\"", isTheFile + anotherName},
        {"export \"$FILE\" >> '" + backup + "'", isTheBackup + anotherName},
        {"list \"$FILE\" >> \"$FILE\"", isTheFile + "\n"},
        {"set \"$FILE\" alfa Weight=1 >> \"$FILE\"", isTheFile + "\n"},
        {"copy \"$FILE\" alfa 0 >> '" + backup + "'", isTheBackup + "\n"},
        {"restore \"$FILE\" >> \"$FILE\"", isTheFile + "\n"},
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

// The errors are the tool's own stream as well: one that is the vehicle file
// or its backup, by any spelling, takes not a byte, and no command runs, not
// even to say that its command line is wrong. The refusal goes to the
// terminal, when there is one.
TEST_F(CliProcessTest, ErrorsThatWouldGoIntoTheVehicleFileOrItsBackupGoToTheTerminalOnly) {
    ASSERT_EQ(access(SetsidPath, X_OK), 0) << SetsidPath << " is needed";
    ASSERT_EQ(access(ScriptPath, X_OK), 0) << ScriptPath << " is needed";
    const std::string backup = Dir.File("cars.bak");
    std::filesystem::copy_file(Path, backup);
    const std::string link = Dir.File("link.bin");
    std::filesystem::create_symlink(Path, link);
    const std::string tune = Dir.File("tune.csv");
    std::ofstream(tune, std::ios::binary) << "name,Weight\r\nalfa,1300\r\n";
    const auto before = ReadFileBytes(Path);
    const std::string isTheFile = "ombrelux-cli: /dev/stderr is " + Path + ": the errors would go into it";
    const std::string isTheBackup =
        "ombrelux-cli: /dev/stderr is the backup of " + Path + ": the errors would go into it";
    const std::pair<std::string, std::string> cases[] = {
        {"set \"$FILE\" alfa Weight=abc 2>> \"$FILE\"", isTheFile},
        {"set \"$FILE\" alfa Weight=1300 2>> \"$FILE\"", isTheFile},
        {"set \"$FILE\" alfa Wieght=1300 2>> \"$FILE\"", isTheFile},
        {"set \"$FILE\" alfa 2>> \"$FILE\"", isTheFile},
        {"set \"$FILE\" alfa Weight=abc 2>> '" + backup + "'", isTheBackup},
        {"import \"$FILE\" '" + Dir.File("none.json") + "' 2>> \"$FILE\"", isTheFile},
        {"export \"$FILE\" >> \"$FILE\" 2>&1", isTheFile},
        {"import \"$FILE\" '" + tune + "' 2>> '" + link + "'", isTheFile},
        {"restore \"$FILE\" 3>> \"$FILE\" 2>> /dev/fd/3", isTheFile},
        {"list \"$FILE\" 2<> '" + backup + "'", isTheBackup},
        {"export \"$FILE\" -o /dev/stdout 2>> \"$FILE\"", isTheFile},
    };
    for (const auto& [command, message] : cases) {
        SCOPED_TRACE(command);
        // Without a terminal: the message goes nowhere.
        const auto alone = RunShell(Dir, std::string(SetsidPath) + " -w \"$CLI\" " + command, Path);
        EXPECT_EQ(alone.Status, 2);
        EXPECT_EQ(alone.Out, "");
        EXPECT_EQ(alone.Err, "");
        EXPECT_EQ(ReadFileBytes(Path), before);
        EXPECT_EQ(ReadFileBytes(backup), before);
        // Under a terminal of its own: the terminal shows it.
        std::ofstream(Dir.File("command.sh"), std::ios::binary) << "\"$CLI\" " << command << "\n";
        const auto shown = RunShell(
            Dir, "export CLI FILE; " + std::string(ScriptPath) + " -qec 'sh " + Dir.File("command.sh") + "' /dev/null",
            Path);
        EXPECT_EQ(shown.Status, 2);
        EXPECT_EQ(shown.Out, message + "\r\n");
        EXPECT_EQ(ReadFileBytes(Path), before);
        EXPECT_EQ(ReadFileBytes(backup), before);
    }
}

TEST_F(CliProcessTest, AStandardInputThatIsTheBackupIsRefusedAsTheTune) {
    const std::string backup = Dir.File("cars.bak");
    const std::string tune = "name,Weight\r\nalfa,1300\r\n";
    std::ofstream(backup, std::ios::binary) << tune;
    const auto before = ReadFileBytes(Path);
    for (const std::string source : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(source);
        const auto run = RunShell(Dir, "\"$CLI\" import \"$FILE\" " + source + " --backup < '" + backup + "'", Path);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "ombrelux-cli: /dev/stdin is the backup of " + Path +
                               ", which --backup would replace; give the tune another name\n");
        EXPECT_EQ(ReadFileBytes(Path), before);
        EXPECT_EQ(ReadText(backup), tune);
    }
}

// 300 cars, each with Weight and Gears changed: their report is many times
// what the output holds before it is first written out.
class CliManyCarsTest : public CliProcessTest {
protected:
    CliManyCarsTest() {
        std::string text = "name,Weight,Gears\r\n";
        for (int car = 0; car < 300; ++car) {
            const std::string name = "car" + std::to_string(car);
            Original.AddCar(name);
            text += name + ",1300,5\r\n";
        }
        Changed = Original;
        for (int car = 0; car < 300; ++car) Changed.SetFloat(car, 44, 1300.0f).SetFloat(car, 120, 5.0f);
        std::ofstream(Tune, std::ios::binary) << text;
    }

    TVehicleFileBuilder Original;
    TVehicleFileBuilder Changed;
    const std::string Tune = Dir.File("tune.csv");
};

// A reader of the report that went away never cuts a write short: every
// value goes in, and that the report was lost is told once, at the end.
TEST_F(CliManyCarsTest, AReportThatNobodyReadsNeverCutsAWriteShort) {
    const std::string pipe = Dir.File("pipe");
    struct TCase {
        std::string Command;
        const TVehicleFileBuilder& Before;
        const TVehicleFileBuilder& After;
    };
    TVehicleFileBuilder firstCar = Original;
    firstCar.SetFloat(0, 44, 1300.0f).SetFloat(0, 120, 5.0f);
    const TCase cases[] = {
        {"import \"$FILE\" '" + Tune + "'", Original, Changed},
        {"restore \"$FILE\"", Changed, Original},
        {"set \"$FILE\" car0 Weight=1300 Gears=5", Original, firstCar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        c.Before.Save(Path);
        Original.Save(Dir.File("cars.bak"));
        std::filesystem::remove(pipe);
        // The output is a pipe whose only reader is closed before the tool starts.
        const auto run = RunShell(Dir,
                                  "mkfifo '" + pipe + "' && exec 3<> '" + pipe + "' 4> '" + pipe + "' 3<&- && exec " +
                                      DefaultSignals + " \"$CLI\" " + c.Command + " >&4",
                                  Path);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, "ombrelux-cli: values were written to " + Path + ", but the report could not be printed\n");
        EXPECT_EQ(ReadFileBytes(Path), c.After.Bytes());
    }
}

// Ctrl+C while an import writes: the car in progress is finished, the next
// one is not begun, the report holds exactly the values written, and the
// exit status is a shell's for SIGINT.
TEST_F(CliManyCarsTest, CtrlCStopsAWriteBetweenTwoCarsAndSaysWhatWasWritten) {
    // The report of 300 cars does not fit in the pipe: the tool cannot finish
    // before this test reads on, which it does only after the signal.
    Original.Save(Path);
    const std::string err = Dir.File("stderr.txt");
    TChildProcess child({"/bin/sh", "-c",
                         "echo $$; exec " + std::string(DefaultSignals) + " '" + CliPath + "' import '" + Path + "' '" +
                             Tune + "' 2> '" + err + "'"});
    std::string pid;
    ASSERT_TRUE(child.ReadLine(pid));
    std::vector<std::string> lines(1);
    ASSERT_TRUE(child.ReadLine(lines.front())) << "the first car is written";
    ASSERT_EQ(kill(std::stoi(pid), SIGINT), 0);
    for (std::string line; child.ReadLine(line);) lines.push_back(line);
    EXPECT_EQ(child.Wait(), 130);

    ASSERT_EQ(lines.size() % 2, 0u);
    const int written = static_cast<int>(lines.size() / 2);
    EXPECT_LT(written, 300);
    TVehicleFileBuilder expected = Original;
    for (int car = 0; car < written; ++car) {
        const std::string start = std::to_string(car) + "\t";
        EXPECT_EQ(lines[2 * car].rfind(start, 0), 0u) << lines[2 * car];
        EXPECT_EQ(lines[2 * car + 1].rfind(start, 0), 0u) << lines[2 * car + 1];
        expected.SetFloat(car, 44, 1300.0f).SetFloat(car, 120, 5.0f);
    }
    EXPECT_EQ(ReadFileBytes(Path), expected.Bytes());
    EXPECT_EQ(ReadText(err), "ombrelux-cli: " + Path + ": interrupted: " + std::to_string(written) +
                                 " of 300 cars written, each whole, as printed; the others are unchanged\n");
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
    const std::string tune = Dir.File("tune.csv");
    std::ofstream(tune, std::ios::binary) << "name,Weight\r\nalfa,1300\r\n";
    chmod(Path.c_str(), 0);
    const std::vector<std::string> commands[] = {
        {"list", Path}, {"set", Path, "1", "Weight=1300"}, {"copy", Path, "0", "1"}, {"import", Path, tune},
        {"restore", Path, "--from", tune}, {"export", Path},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        const auto run = RunAsNobody(command);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, "ombrelux-cli: unable to open file for reading " + Path + ": Permission denied\n");
    }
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
