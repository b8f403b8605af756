// The watch of the main window's file: a change by another program is seen
// at the next look, whether the program writes into the file, renames
// another file over its name or deletes it, and only a change is.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogWindow.h"
#include "FileWatch.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace ombrelux::test {
namespace {

const std::vector<std::uint8_t> Contents(64, 0x11);

HANDLE OpenShared(const std::string& path, DWORD access) {
    return CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

FILETIME LastWrite(const std::string& path) {
    HANDLE file = OpenShared(path, GENERIC_READ);
    FILETIME time{};
    GetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return time;
}

void SetLastWrite(const std::string& path, FILETIME time) {
    HANDLE file = OpenShared(path, FILE_WRITE_ATTRIBUTES);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

// The file system's clock may tell two writes close in time apart by
// nothing; a write is given the time one second after the last.
FILETIME SecondLater(FILETIME time) {
    ULARGE_INTEGER value{{time.dwLowDateTime, time.dwHighDateTime}};
    value.QuadPart += 10'000'000;
    return {value.LowPart, value.HighPart};
}

struct TOutsideChange {
    const char* Name;
    // What another program does to the watched file `path`.
    std::function<void(const std::string& path, const std::string& folder)> Make;
};

class FileWatchTest : public ::testing::TestWithParam<TOutsideChange> {
protected:
    void SetUp() override { WriteFileBytes(Path, Contents); }
    TTempDir Temp;
    std::string Path = Temp.File("cars.bin");
};

TEST_P(FileWatchTest, AChangeIsSeenAtTheNextLookAndOnlyOnce) {
    TFileWatch watch;
    watch.Watch(Path);
    EXPECT_FALSE(watch.Changed()) << "nothing happened yet";
    GetParam().Make(Path, Temp.Path());
    EXPECT_TRUE(watch.Changed());
    EXPECT_FALSE(watch.Changed()) << "the change was told already";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileWatchTest,
    ::testing::Values(
        TOutsideChange{"ValuesWrittenInPlace",
                       [](const std::string& path, const std::string&) {
                           const FILETIME before = LastWrite(path);
                           std::vector<std::uint8_t> changed = Contents;
                           changed[44] = 0x22;
                           WriteFileBytes(path, changed);
                           SetLastWrite(path, SecondLater(before));
                       }},
        TOutsideChange{"Lengthened",
                       [](const std::string& path, const std::string&) {
                           const FILETIME before = LastWrite(path);
                           std::vector<std::uint8_t> longer = Contents;
                           longer.push_back(0);
                           WriteFileBytes(path, longer);
                           SetLastWrite(path, before);
                       }},
        // The same bytes with the same time: only which file it is differs.
        TOutsideChange{"ReplacedByARenameOverIt",
                       [](const std::string& path, const std::string& folder) {
                           const std::string other = folder + "\\saved.tmp";
                           WriteFileBytes(other, Contents);
                           SetLastWrite(other, LastWrite(path));
                           MoveFileExW(Wide(other).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING);
                       }},
        TOutsideChange{"Deleted",
                       [](const std::string& path, const std::string&) { DeleteFileW(Wide(path).c_str()); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FileWatch, ReadingTheFileOrLookingAtItIsNoChange) {
    TTempDir temp;
    const std::string path = temp.File("cars.bin");
    WriteFileBytes(path, Contents);
    TFileWatch watch;
    watch.Watch(path);
    EXPECT_EQ(ReadFileBytes(path), Contents);
    EXPECT_EQ(FileStampOf(path), FileStampOf(path));
    EXPECT_FALSE(watch.Changed());
}

TEST(FileWatch, AFileThatComesBackAfterItsDeletionIsAChangeAsIsNoFileAtAll) {
    TTempDir temp;
    const std::string path = temp.File("cars.bin");
    TFileWatch watch;
    watch.Watch(path);
    EXPECT_FALSE(FileStampOf(path).Exists);
    EXPECT_FALSE(watch.Changed()) << "missing before, missing now";
    WriteFileBytes(path, Contents);
    EXPECT_TRUE(watch.Changed());
    EXPECT_TRUE(FileStampOf(path).Exists);
}

TEST(FileWatch, NoNameIsNoWatch) {
    TFileWatch watch;
    watch.Watch("");
    EXPECT_FALSE(watch.Watching());
    EXPECT_FALSE(watch.Changed());
}

}  // namespace
}  // namespace ombrelux::test
