// The files the tool writes beside the vehicle file (the backup, export's
// output) and the standard streams: links, permissions, write-protected and
// irregular files, long names, "-", and a report that cannot be printed.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "CliTestSupport.h"
#include "cli/Cli.h"

namespace ombrelux {
namespace {

using test::Lines;
using test::ReadFileBytes;
using test::ReadText;
using test::RunTool;
using test::TRun;
using test::WriteText;
using Bytes = test::Bytes;
namespace fs = std::filesystem;

// Car 0 starts at byte 8 and takes 1784 bytes, so car 1 starts at 8 + 1784 = 1792; Weight lies 44
// bytes into the record, at byte 1836.
constexpr std::size_t AlfaWeight = 1792 + 44;  // file offset of car 1's Weight

#ifndef _WIN32
fs::perms Permissions(const std::string& path) { return fs::status(path).permissions(); }
#endif

// The cars are saved before each test and their bytes kept in Original. A test compares a backup
// with Original to show that it holds the state before the write, or the vehicle file to show that
// nothing was written.
class OutputFileTest : public test::TCliFixture {
protected:
    void SetUp() override {
        Save();
        Original = File();
    }

    TRun SetWeight(const std::string& path, bool backup = true) {
        std::vector<std::string> args = {"set", path, "1", "Weight=1300"};
        if (backup) args.push_back("--backup");
        return RunTool(args);
    }

    // 1300.0f is 0x44A28000, stored low byte first as 00 80 A2 44. The file must hold at least
    // 1840 bytes for these four to be there.
    bool WeightWritten(const std::string& path) const {
        const Bytes bytes = ReadFileBytes(path);
        return Bytes(bytes.begin() + AlfaWeight, bytes.begin() + AlfaWeight + 4) == Bytes{0x00, 0x80, 0xA2, 0x44};
    }

    Bytes Original;
};

// Links, permission bits, FIFOs, devices and name lengths as Linux has them;
// the Windows build tests its own rules in tests/platform/WindowsFilesTest.cpp.
#ifndef _WIN32
TEST_F(OutputFileTest, ALinkedBackupIsWrittenThroughTheLink) {
    fs::create_directory(Dir.File("kept"));
    WriteText(Dir.File("kept/cars.bak"), "old backup");
    fs::create_symlink("kept/cars.bak", BackupPath);

    const TRun run = SetWeight(Path);
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    // A backup renamed into place over the link would leave a regular file under this name and the
    // old text in kept/cars.bak.
    EXPECT_TRUE(fs::is_symlink(BackupPath));
    EXPECT_EQ(ReadFileBytes(Dir.File("kept/cars.bak")), Original);
    EXPECT_TRUE(WeightWritten(Path));
}

TEST_F(OutputFileTest, ABackupThatIsTheFileItselfIsRefused) {
    // cars.bin a link to cars.bak, or a hard link of it: the names differ, the file is one.
    struct TCase {
        const char* What;
        void (*Make)(const std::string& real, const std::string& other);
    };
    const TCase cases[] = {
        {"symbolic link", [](const std::string& real, const std::string& other) { fs::create_symlink(real, other); }},
        {"hard link", [](const std::string& real, const std::string& other) { fs::create_hard_link(real, other); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Both names are cleared first, because a link cannot be created over an existing name.
        // Path may be the last case's symbolic link; removing it takes away the link and not its
        // target.
        fs::remove(Path);
        fs::remove(BackupPath);
        test::WriteFileBytes(BackupPath, Original);
        c.Make(BackupPath, Path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"set", Path, "1", "Weight=1300", "--backup"},
              {"copy", Path, "0", "1", "--backup"}}) {
            const TRun run = RunTool(args);
            ExpectError(run, CliInputError, args[0]);
            EXPECT_EQ(run.Err, "ombrelux-cli: " + Path + ": unable to make the backup " + BackupPath +
                                   ": it is the file itself\n");
            // Both names lead to one file, so this one read shows that neither the backup nor the
            // vehicle file was touched.
            EXPECT_EQ(ReadFileBytes(BackupPath), Original);
        }
    }
}

#endif

// The backup's name is the file's name with .bak as its ending, so for cars.bak it is the same
// path again. The message then names that path once, unlike the case of two names above.
TEST_F(OutputFileTest, ABackupAskedOfTheBackupItselfIsRefused) {
    fs::copy_file(Path, BackupPath);
    const std::string tune = Dir.File("tune.csv");
    WriteText(tune, "name,Weight\r\nalfa,1300\r\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"set", BackupPath, "1", "Weight=1300", "--backup"},
                                                 {"copy", BackupPath, "0", "1", "--backup"},
                                                 {"import", BackupPath, tune, "--backup"}}) {
        const TRun run = RunTool(args);
        ExpectError(run, CliInputError, args[0]);
        EXPECT_EQ(run.Err, "ombrelux-cli: unable to make the backup " + BackupPath + ": it is the file itself\n");
        EXPECT_EQ(ReadFileBytes(BackupPath), Original);
    }
    // Without --backup the ".bak" file is an ordinary vehicle file.
    EXPECT_EQ(SetWeight(BackupPath, false).Status, CliSuccess);
    EXPECT_TRUE(WeightWritten(BackupPath));
}

// Links, permission bits, FIFOs, devices and name lengths as Linux has them;
// the Windows build tests its own rules in tests/platform/WindowsFilesTest.cpp.
#ifndef _WIN32
TEST_F(OutputFileTest, AWriteProtectedOrIrregularBackupIsKept) {
    struct TCase {
        const char* What;
        void (*Make)(const std::string& backup);
        const char* Reason;
    };
    const TCase cases[] = {
        {"write-protected",
         [](const std::string& backup) {
             WriteText(backup, "pristine");
             fs::permissions(backup, fs::perms::owner_read | fs::perms::group_read);
         },
         "The file is write-protected"},
        {"fifo", [](const std::string& backup) { ASSERT_EQ(::mkfifo(backup.c_str(), 0600), 0); }, "Not a regular file"},
        {"folder", [](const std::string& backup) { fs::create_directory(backup); }, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Make(BackupPath);
        const fs::file_status before = fs::status(BackupPath);
        const TRun run = SetWeight(Path);
        ExpectError(run, CliInputError, c.What);
        EXPECT_EQ(run.Err, "ombrelux-cli: " + Path + ": unable to make the backup " + BackupPath +
                               "; nothing was written: " + c.Reason + "\n");
        EXPECT_EQ(File(), Original);
        EXPECT_EQ(fs::status(BackupPath).type(), before.type());
        EXPECT_EQ(fs::status(BackupPath).permissions(), before.permissions());
        // Only the regular file has text to compare: reading the FIFO would wait for a writer.
        if (fs::is_regular_file(BackupPath)) {
            EXPECT_EQ(ReadText(BackupPath), "pristine");
        }
        // The vehicle file and the backup are the two entries; the empty braces stand for the end
        // iterator.
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), {}), 2) << "a temporary file was left";
        fs::remove(BackupPath);
    }
}

TEST_F(OutputFileTest, TheBackupTakesTheVehicleFilesPermissions) {
    // Raised for each pass, 1300 and then 1301, so that the second run also has a changed value to
    // write.
    int weight = 1300;
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        // In the second pass the backup already exists with the owner's bits alone, so its
        // permissions must be set anew and not only at its creation.
        fs::permissions(Path, mode);
        ASSERT_EQ(RunTool({"set", Path, "1", "Weight=" + std::to_string(weight++), "--backup"}).Status, CliSuccess);
        EXPECT_EQ(Permissions(BackupPath), mode);
    }
}

TEST_F(OutputFileTest, AVehicleFileWithANameAtTheLengthLimitGetsItsBackup) {
    // NAME_MAX is 255 on Linux: 251 letters and ".bin" fill it exactly, so a temporary name made
    // by adding to this one could not be created.
    const std::string name(NAME_MAX - 4, 'v');
    const std::string path = Dir.File(name + ".bin");
    fs::copy_file(Path, path);
    const TRun run = SetWeight(path);
    EXPECT_EQ(run.Status, CliSuccess) << run.Err;
    EXPECT_EQ(ReadFileBytes(Dir.File(name + ".bak")), Original);
    EXPECT_TRUE(WeightWritten(path));
}

TEST_F(OutputFileTest, ExportFollowsLinksAndKeepsPermissions) {
    const std::string tune = Dir.File("tune.json");
    const std::string expected = RunTool({"export", Path}).Out;

    WriteText(Dir.File("real.json"), "old");
    fs::permissions(Dir.File("real.json"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.json", tune);
    EXPECT_EQ(RunTool({"export", Path, "-o", tune}).Status, CliSuccess);
    EXPECT_TRUE(fs::is_symlink(tune));
    EXPECT_EQ(ReadText(Dir.File("real.json")), expected);
    EXPECT_EQ(Permissions(Dir.File("real.json")), fs::perms::owner_read | fs::perms::owner_write);

    // Under this mask a new file asked for with 0666 ends as 0600, whatever mask the tests were
    // started with. The mask belongs to the whole process, so the old one is put back right after
    // the run, before the check.
    const mode_t umask = ::umask(077);
    EXPECT_EQ(RunTool({"export", Path, "-o", Dir.File("new.json")}).Status, CliSuccess);
    ::umask(umask);
    EXPECT_EQ(Permissions(Dir.File("new.json")), fs::perms::owner_read | fs::perms::owner_write);

    // Write protection of the target counts through the link, and the message names the link as it
    // was given. The earlier text must survive, so the refusal has to come before the file is
    // emptied.
    fs::permissions(Dir.File("real.json"), fs::perms::owner_read);
    const TRun refused = RunTool({"export", Path, "-o", tune});
    ExpectError(refused, CliInputError, "write-protected");
    EXPECT_EQ(refused.Err, "ombrelux-cli: unable to open file for writing " + tune + ": The file is write-protected\n");
    EXPECT_EQ(ReadText(Dir.File("real.json")), expected);
}

TEST_F(OutputFileTest, ExportWritesIntoDevicesAndPipes) {
    EXPECT_EQ(RunTool({"export", Path, "-o", "/dev/null"}).Status, CliSuccess);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const std::string fifo = Dir.File("tune.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until the other end is opened too, so the reading needs a thread of
    // its own. The string belongs to that thread until join returns.
    std::thread reader([&] { received = ReadText(fifo); });
    EXPECT_EQ(RunTool({"export", Path, "--csv", "-o", fifo}).Status, CliSuccess);
    reader.join();
    EXPECT_EQ(received, RunTool({"export", Path, "--csv"}).Out);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

#endif

TEST_F(OutputFileTest, DashIsTheStandardOutputAndInput) {
    const TRun exported = RunTool({"export", Path, "alfa", "-o", "-"});
    EXPECT_EQ(exported.Status, CliSuccess);
    EXPECT_EQ(exported.Out, RunTool({"export", Path, "alfa"}).Out);
    EXPECT_FALSE(fs::exists(Dir.File("-")));

    std::istringstream in("name,Weight\r\nalfa,1300\r\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"import", Path, "-"}, in, out, err), CliSuccess) << err.str();
    // The first pair of numbers is shown without a fraction, 1389.0375 as 1389, and the second
    // pair in full.
    EXPECT_EQ(out.str(), "1\tCaesar 8C 2300 Racing (alfa)\tWeight\t1389 -> 1300\t1389.0375 -> 1300\n");
    EXPECT_TRUE(WeightWritten(Path));
}

// Takes nothing: every write fails, as on a full disk.
class TFullBuffer : public std::streambuf {
protected:
    // No buffer is set, so each character comes here; returning eof makes the stream set its bad
    // bit.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(OutputFileTest, AReportThatCannotBePrintedSaysTheFileWasChanged) {
    TFullBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    std::istringstream in;
    // The status is that of an error although the value is in the file, so the message has to tell
    // the user that the write took place.
    EXPECT_EQ(RunCli({"set", Path, "1", "Weight=1300"}, in, out, err), CliInputError);
    EXPECT_EQ(err.str(), "ombrelux-cli: values were written to " + Path + ", but the report could not be printed\n");
    EXPECT_TRUE(WeightWritten(Path));

    // Nothing written: the plain output error.
    std::ostream out2(&full);
    // The second run has streams of its own: out still carries the error state of the first run,
    // and err its message.
    std::ostringstream err2;
    EXPECT_EQ(RunCli({"show", Path, "1"}, in, out2, err2), CliInputError);
    EXPECT_EQ(err2.str(), "ombrelux-cli: unable to write the output\n");
}

}  // namespace
}  // namespace ombrelux
