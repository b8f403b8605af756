/*
 * Checks, with tables of paths and expected results, how a path is split into folder, name and
 * extension. Slash, backslash and colon count as delimiters on each system, so Windows and Unix
 * paths stand side by side.
 */
#include "platform/FileNames.h"

#include <gtest/gtest.h>

namespace ombrelux {
namespace {

TEST(FileNames, BackupNameReplacesOrAppendsTheExtension) {
    struct TCase {
        const char* Path;
        const char* Backup;
    };
    // Just a dot behind the last delimiter begins an extension: in "D:\data.old\cars" the dot
    // belongs to the folder, so ".bak" is appended. In "cars." the bare dot is replaced.
    const TCase cases[] = {
        {"D:\\data\\cars.bin", "D:\\data\\cars.bak"},
        {"D:\\data\\cars", "D:\\data\\cars.bak"},
        {"D:\\data.old\\cars", "D:\\data.old\\cars.bak"},
        {"D:\\data\\cars.bak", "D:\\data\\cars.bak"},
        {"/tmp/cars.old.bin", "/tmp/cars.old.bak"},
        {"/tmp/data.d/cars", "/tmp/data.d/cars.bak"},
        {"c:cars.bin", "c:cars.bak"},
        {"c.d:cars", "c.d:cars.bak"},
        {"cars.", "cars.bak"},
        {"/tmp/", "/tmp/.bak"},
        {"", ".bak"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupNameFor(c.Path), c.Backup) << c.Path;
        EXPECT_EQ(ChangeFileExt(c.Path, ".bak"), c.Backup) << c.Path;
    }
    // An empty extension takes the dot away too.
    EXPECT_EQ(ChangeFileExt("/tmp/cars.bin", ""), "/tmp/cars");
}

// Two dotfiles of one folder would otherwise share the one backup ".bak".
TEST(FileNames, BackupOfADotfileWithoutExtensionIsAppended) {
    struct TCase {
        const char* Path;
        const char* Backup;
    };
    // A dot that begins the name starts no extension, but a later one does: "/tmp/.cars.bin"
    // becomes "/tmp/.cars.bak".
    const TCase cases[] = {
        {"/tmp/.carsA", "/tmp/.carsA.bak"},
        {".carsB", ".carsB.bak"},
        {"D:\\data\\.cars", "D:\\data\\.cars.bak"},
        {"/tmp/.cars.bin", "/tmp/.cars.bak"},
        {"/tmp/.d/cars", "/tmp/.d/cars.bak"},
        {"/tmp/.cars.", "/tmp/.cars.bak"},
    };
    for (const auto& c : cases) EXPECT_EQ(BackupNameFor(c.Path), c.Backup) << c.Path;
}

TEST(FileNames, ExtractFileNameTakesTheTextAfterTheLastDelimiter) {
    struct TCase {
        const char* Path;
        const char* Name;
    };
    // The last delimiter counts, whichever kind it is; a path that ends in one has an empty name.
    const TCase cases[] = {
        {"D:\\data\\cars.bin", "cars.bin"},
        {"/a/b.bin", "b.bin"},
        {"c:x.bin", "x.bin"},
        {"plain", "plain"},
        {"/mixed\\dirs/name.bin", "name.bin"},
        {"D:\\data\\", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
}

TEST(FileNames, DelimitersAreTheSameOnEverySystem) {
    EXPECT_TRUE(IsPathDelimiter('/'));
    EXPECT_TRUE(IsPathDelimiter('\\'));
    EXPECT_TRUE(IsPathDelimiter(':'));
    EXPECT_FALSE(IsPathDelimiter('.'));
    EXPECT_FALSE(IsPathDelimiter(' '));
}

}  // namespace
}  // namespace ombrelux
