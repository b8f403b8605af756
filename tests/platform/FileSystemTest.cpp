#include "platform/FileSystem.h"

#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ombrelux {
namespace {

using test::TFaultyFileSystem;
using test::TTempDir;

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> FileNamesIn(const TTempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    return names;
}

// Bytes of every value, more than one copy chunk long.
std::string PatternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed) % 251);
    return bytes;
}

TEST(SystemFileSystem, ReadWriteChangesBytesInPlace) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    WriteWholeFile(path, "0123456789");

    auto file = SystemFileSystem().Open(path, TOpenMode::ReadWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10);
    ASSERT_TRUE(file->Seek(4));
    ASSERT_TRUE(file->Write("ab", 2));
    ASSERT_TRUE(file->Seek(3));
    char read[4] = {};
    ASSERT_TRUE(file->Read(read, 4));
    EXPECT_EQ(std::string(read, 4), "3ab6");
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadWholeFile(path), "0123ab6789");
}

TEST(SystemFileSystem, ReadFailsAtTheEndOfTheFile) {
    TTempDir dir;
    const std::string path = dir.File("short.bin");
    WriteWholeFile(path, "abc");

    auto file = SystemFileSystem().Open(path, TOpenMode::Read);
    ASSERT_NE(file, nullptr);
    char buffer[4] = {};
    EXPECT_FALSE(file->Read(buffer, 4));
    ASSERT_TRUE(file->Seek(3));
    EXPECT_FALSE(file->Read(buffer, 1));
    EXPECT_FALSE(file->Seek(-1));
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->Close());
    EXPECT_EQ(ReadWholeFile(path), "abc");
}

TEST(SystemFileSystem, OpensOnlyExistingRegularFilesForReading) {
    TTempDir dir;
    const std::string missing = dir.File("missing.bin");
    EXPECT_EQ(SystemFileSystem().Open(missing, TOpenMode::Read), nullptr);
    EXPECT_EQ(SystemFileSystem().Open(missing, TOpenMode::ReadWrite), nullptr);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(SystemFileSystem().Open("", TOpenMode::Read), nullptr);

    const std::string folder = dir.File("folder.bin");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(SystemFileSystem().Open(folder, TOpenMode::Read), nullptr);
    EXPECT_EQ(SystemFileSystem().Open(folder, TOpenMode::ReadWrite), nullptr);

    // Opening a FIFO for reading would otherwise wait for a writer forever.
    const std::string fifo = dir.File("fifo.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(SystemFileSystem().Open(fifo, TOpenMode::Read), nullptr);
    EXPECT_EQ(SystemFileSystem().Open(fifo, TOpenMode::ReadWrite), nullptr);
}

TEST(SystemFileSystem, CreateNewRefusesAnExistingName) {
    TTempDir dir;
    const std::string path = dir.File("cars.bak");
    WriteWholeFile(path, "old");
    EXPECT_EQ(SystemFileSystem().Open(path, TOpenMode::CreateNew), nullptr);
    EXPECT_EQ(ReadWholeFile(path), "old");

    const std::string fresh = dir.File("fresh.bak");
    auto file = SystemFileSystem().Open(fresh, TOpenMode::CreateNew);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write("new", 3));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadWholeFile(fresh), "new");
}

TEST(SystemFileSystem, ReadWriteRefusesAReadOnlyFile) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    WriteWholeFile(path, "data");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    if (geteuid() != 0) {
        EXPECT_EQ(SystemFileSystem().Open(path, TOpenMode::ReadWrite), nullptr);
        EXPECT_NE(SystemFileSystem().Open(path, TOpenMode::Read), nullptr);
        return;
    }
    // The superuser may write any file, so the check runs as "nobody".
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const bool refused = SystemFileSystem().Open(path, TOpenMode::ReadWrite) == nullptr;
        const bool readable = SystemFileSystem().Open(path, TOpenMode::Read) != nullptr;
        _exit(refused && readable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(path), "data");
}

TEST(SystemFileSystem, RenameReplacesAndRemoveDeletes) {
    TTempDir dir;
    WriteWholeFile(dir.File("a"), "new");
    WriteWholeFile(dir.File("b"), "old");
    EXPECT_TRUE(SystemFileSystem().Rename(dir.File("a"), dir.File("b")));
    EXPECT_EQ(ReadWholeFile(dir.File("b")), "new");
    EXPECT_FALSE(SystemFileSystem().Rename(dir.File("a"), dir.File("c")));

    EXPECT_TRUE(SystemFileSystem().Remove(dir.File("b")));
    EXPECT_FALSE(SystemFileSystem().Remove(dir.File("b")));
    EXPECT_TRUE(FileNamesIn(dir).empty());
}

class CopyFileReplacingTest : public testing::Test {
protected:
    TTempDir Dir;
    const std::string Source = Dir.File("cars.bin");
    const std::string Target = Dir.File("cars.bak");
};

TEST_F(CopyFileReplacingTest, CopiesToANewTarget) {
    const std::string bytes = PatternBytes(200 * 1024 + 3, 7);
    WriteWholeFile(Source, bytes);
    EXPECT_TRUE(CopyFileReplacing(SystemFileSystem(), Source, Target));
    EXPECT_EQ(ReadWholeFile(Target), bytes);
    EXPECT_EQ(ReadWholeFile(Source), bytes);
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

TEST_F(CopyFileReplacingTest, ReplacesALongerOldTarget) {
    WriteWholeFile(Source, "short");
    WriteWholeFile(Target, PatternBytes(100 * 1024, 3));
    EXPECT_TRUE(CopyFileReplacing(SystemFileSystem(), Source, Target));
    EXPECT_EQ(ReadWholeFile(Target), "short");
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

TEST_F(CopyFileReplacingTest, CopiesAnEmptyFile) {
    WriteWholeFile(Source, "");
    WriteWholeFile(Target, "old");
    EXPECT_TRUE(CopyFileReplacing(SystemFileSystem(), Source, Target));
    EXPECT_EQ(ReadWholeFile(Target), "");
}

TEST_F(CopyFileReplacingTest, MissingSourceLeavesTheOldTarget) {
    WriteWholeFile(Target, "old backup");
    EXPECT_FALSE(CopyFileReplacing(SystemFileSystem(), Dir.File("missing.bin"), Target));
    EXPECT_EQ(ReadWholeFile(Target), "old backup");
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bak"}));
}

TEST_F(CopyFileReplacingTest, MissingTargetFolderFailsWithoutLeftovers) {
    WriteWholeFile(Source, "data");
    EXPECT_FALSE(CopyFileReplacing(SystemFileSystem(), Source, Dir.File("no-such-folder/cars.bak")));
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin"}));
}

TEST_F(CopyFileReplacingTest, LeavesAFileCopiedOntoItselfUnchanged) {
    const std::string bytes = PatternBytes(70 * 1024, 5);
    WriteWholeFile(Source, bytes);
    EXPECT_TRUE(CopyFileReplacing(SystemFileSystem(), Source, Source));
    EXPECT_EQ(ReadWholeFile(Source), bytes);

    // The same file under another name goes through the temporary copy.
    EXPECT_TRUE(CopyFileReplacing(SystemFileSystem(), Source, Dir.Path() + "/./cars.bin"));
    EXPECT_EQ(ReadWholeFile(Source), bytes);
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin"}));
}

TEST_F(CopyFileReplacingTest, AnyFailingOperationLeavesTheOldTargetAndNoTemporaryFile) {
    const std::string bytes = PatternBytes(150 * 1024, 11);
    WriteWholeFile(Source, bytes);

    TFaultyFileSystem counting;
    ASSERT_TRUE(CopyFileReplacing(counting, Source, Target));
    const int operations = counting.Operations;

    int failures = 0;
    for (int failing = 1; failing <= operations; ++failing) {
        SCOPED_TRACE("operation " + std::to_string(failing) + " of " + std::to_string(operations) + " fails");
        WriteWholeFile(Target, "old backup");
        TFaultyFileSystem files;
        files.FailAt = failing;
        if (CopyFileReplacing(files, Source, Target)) {
            EXPECT_EQ(ReadWholeFile(Target), bytes);
        } else {
            ++failures;
            EXPECT_EQ(ReadWholeFile(Target), "old backup");
        }
        EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
        EXPECT_EQ(ReadWholeFile(Source), bytes);
    }
    // Two failures are no failures of the copy: the open of a temporary name
    // is tried again under another name, and the source's close loses nothing.
    EXPECT_EQ(failures, operations - 2);
}

TEST_F(CopyFileReplacingTest, WrittenFileReplacesTheTargetOrLeavesItWhole) {
    WriteWholeFile(Target, "old document");
    EXPECT_TRUE(WriteFileReplacing(SystemFileSystem(), Target, "new document"));
    EXPECT_EQ(ReadWholeFile(Target), "new document");

    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE("operation " + std::to_string(failing) + " fails");
        TFaultyFileSystem files;
        files.FailAt = failing;
        const bool written = WriteFileReplacing(files, Target, "newer document");
        EXPECT_EQ(written, failing == 1) << "a temporary file that cannot be made is tried under another name";
        EXPECT_EQ(ReadWholeFile(Target), written ? "newer document" : "new document");
        EXPECT_EQ(FileNamesIn(Dir), std::set<std::string>{"cars.bak"});
        WriteWholeFile(Target, "new document");
    }
}

}  // namespace
}  // namespace ombrelux
