/*
 * Exercises the file system layer on real files, each test in a temporary folder of its own:
 * handles that read, write, lock and identify files, the copy of an open file over a backup, and
 * the writing and reading of whole documents. Copies and writes are judged by their outcome, by
 * the bytes left in the target and by the names left in the folder, where a forgotten temporary
 * file would show. The reason of a failure is kept in the file system object, so it is read before
 * the next operation on it. The fault tests count the operations of a good run, then repeat it
 * with each one failing in turn.
 */
#include "platform/FileSystem.h"

#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ombrelux {
namespace {

using test::ReadText;
using test::ReadThroughStream;
using test::TFaultyFileSystem;
using test::TTempDir;

// An existing file is truncated and rewritten in place, so it keeps its permissions and links, and
// open handles see the new bytes. A failed assertion ends just this helper, not the test that
// called it.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Entries of every kind are listed, but not what lies inside a subfolder, which counts as one
// name.
std::set<std::string> FileNamesIn(const TTempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    return names;
}

// Bytes of every value, more than one copy chunk long.
std::string PatternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The values run from 0 to 250 and repeat after 251 bytes: seed 7 gives 7, 138, 18 and so on.
    // As 251 divides no power of two, a block copied to the wrong place by such a distance changes
    // the result.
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
    // Reads and writes share one position, which stands at 6 after the write. Going back to 3
    // reads one old byte, the two new ones and the next old one, which also shows that the write
    // inserted nothing.
    ASSERT_TRUE(file->Seek(3));
    char read[4] = {};
    ASSERT_TRUE(file->Read(read, 4));
    EXPECT_EQ(std::string(read, 4), "3ab6");
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadText(path), "0123ab6789");
}

TEST(SystemFileSystem, ReadFailsAtTheEndOfTheFile) {
    TTempDir dir;
    const std::string path = dir.File("short.bin");
    WriteWholeFile(path, "abc");

    auto file = SystemFileSystem().Open(path, TOpenMode::Read);
    ASSERT_NE(file, nullptr);
    char buffer[4] = {};
    // Three bytes are there and four are asked for: a short read counts as a failure, not as a
    // partial success.
    EXPECT_FALSE(file->Read(buffer, 4));
    // Moving to the end, offset 3 of a file of 3 bytes, is allowed; what fails is reading there. A
    // negative offset is refused by the seek itself.
    ASSERT_TRUE(file->Seek(3));
    EXPECT_FALSE(file->Read(buffer, 1));
    EXPECT_FALSE(file->Seek(-1));
    EXPECT_TRUE(file->Close());
    // A handle closes once; a second close reports failure.
    EXPECT_FALSE(file->Close());
    EXPECT_EQ(ReadText(path), "abc");
}

TEST(SystemFileSystem, OpensOnlyExistingRegularFilesForReading) {
    TTempDir dir;
    const std::string missing = dir.File("missing.bin");
    EXPECT_EQ(SystemFileSystem().Open(missing, TOpenMode::Read), nullptr);
    EXPECT_EQ(SystemFileSystem().Open(missing, TOpenMode::ReadWrite), nullptr);
    // Opening for reading and writing must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(SystemFileSystem().Open("", TOpenMode::Read), nullptr);

    const std::string folder = dir.File("folder.bin");
    std::filesystem::create_directory(folder);
    // On Linux a plain open of a folder for reading succeeds, so a null result here takes a check
    // of the kind of file.
    EXPECT_EQ(SystemFileSystem().Open(folder, TOpenMode::Read), nullptr);
    EXPECT_EQ(SystemFileSystem().Open(folder, TOpenMode::ReadWrite), nullptr);

#ifndef _WIN32
    // Opening a FIFO for reading would otherwise wait for a writer forever.
    const std::string fifo = dir.File("fifo.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(SystemFileSystem().Open(fifo, TOpenMode::Read), nullptr);
    // Linux opens a FIFO for reading and writing without waiting, so this refusal too depends on
    // the kind of file.
    EXPECT_EQ(SystemFileSystem().Open(fifo, TOpenMode::ReadWrite), nullptr);
#endif
}

TEST(SystemFileSystem, CreateNewRefusesAnExistingName) {
    TTempDir dir;
    const std::string path = dir.File("cars.bak");
    WriteWholeFile(path, "old");
    // The name is taken, so nothing is opened, and the old bytes must still be there: a truncating
    // open would have emptied the file.
    EXPECT_EQ(SystemFileSystem().Open(path, TOpenMode::CreateNew), nullptr);
    EXPECT_EQ(ReadText(path), "old");

    const std::string fresh = dir.File("fresh.bak");
    auto file = SystemFileSystem().Open(fresh, TOpenMode::CreateNew);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write("new", 3));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadText(fresh), "new");
}

// Permission bits and users; the Windows build tests the read-only attribute
// in WindowsFilesTest.cpp.
#ifndef _WIN32
TEST(SystemFileSystem, ReadWriteRefusesAReadOnlyFile) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    WriteWholeFile(path, "data");
    // The child below may run as another user, who must be able to pass through the folder to
    // reach the file; otherwise the read would fail for the wrong reason.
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
        // The group goes first, since after setuid the process no longer has the right to change
        // it. The child leaves through _exit, so it runs neither the remaining tests nor the exit
        // handlers it inherited from the parent.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const bool refused = SystemFileSystem().Open(path, TOpenMode::ReadWrite) == nullptr;
        const bool readable = SystemFileSystem().Open(path, TOpenMode::Read) != nullptr;
        // The exit status is the child's one way to report: 0 for both checks passed, 1 for a
        // failed check, 2 for a user that could not be changed, which the parent turns into a
        // skipped test.
        _exit(refused && readable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status to read, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadText(path), "data");
}

#endif

TEST(SystemFileSystem, RenameReplacesAndRemoveDeletes) {
    TTempDir dir;
    WriteWholeFile(dir.File("a"), "new");
    WriteWholeFile(dir.File("b"), "old");
    EXPECT_TRUE(SystemFileSystem().Rename(dir.File("a"), dir.File("b")));
    EXPECT_EQ(ReadText(dir.File("b")), "new");
    // The first rename took "a" away, so there is nothing left to move. The empty folder at the
    // end also shows that "c" was not created.
    EXPECT_FALSE(SystemFileSystem().Rename(dir.File("a"), dir.File("c")));

    EXPECT_TRUE(SystemFileSystem().Remove(dir.File("b")));
    EXPECT_FALSE(SystemFileSystem().Remove(dir.File("b")));
    EXPECT_TRUE(FileNamesIn(dir).empty());
}

// The copy as the editor makes its backup: from the file it has open.
TCopyOutcome CopyByName(TFileSystem& files, const std::string& source, const std::string& target) {
    // The handle opened here is the one copied from, and its size at this moment is the number of
    // bytes the copy is asked for. A source that does not open ends the call at once, leaving the
    // reason of the open in place.
    auto input = files.Open(source, TOpenMode::Read);
    if (!input) return TCopyOutcome::Failed;
    const std::int64_t size = input->Size();
    const TCopyOutcome outcome = size < 0 ? TCopyOutcome::Failed : CopyFileReplacing(files, *input, size, target);
    // The close may set an error of its own, so the copy's reason is saved before it and put back
    // after it for the tests to compare.
    const std::string reason = files.LastError();
    input->Close();
    files.SetLastError(reason);
    return outcome;
}

// Two runs of the program take turns; the lock keeps no byte from anyone.
TEST(SystemFileSystem, TheWritersLockIsHeldByOneHandleAtATime) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    WriteWholeFile(path, "0123456789");
    // Both handles belong to this one process, so the lock has to belong to the handle. A classic
    // POSIX record lock belongs to the process and would let the second handle in as well.
    auto first = SystemFileSystem().Open(path, TOpenMode::ReadWrite);
    auto second = SystemFileSystem().Open(path, TOpenMode::ReadWrite);
    ASSERT_TRUE(first && second);
    // A wait of zero asks once and returns at once; the 60 ms wait further down must also end in
    // Busy, as the first handle keeps the lock throughout.
    EXPECT_EQ(first->Lock(TLockKind::Exclusive, std::chrono::milliseconds(0)), TLockOutcome::Locked);
    EXPECT_EQ(second->Lock(TLockKind::Exclusive, std::chrono::milliseconds(0)), TLockOutcome::Busy);
    EXPECT_EQ(second->Lock(TLockKind::Exclusive, std::chrono::milliseconds(60)), TLockOutcome::Busy)
        << "a bounded wait ends";
    // The handle without the lock replaces the last byte, offset 9 of 10, and reads the first one.
    EXPECT_TRUE(second->WriteAt(9, "X", 1)) << "the lock is advisory";
    char byte = 0;
    EXPECT_TRUE(second->ReadAt(0, &byte, 1));
    EXPECT_EQ(ReadText(path), "012345678X");
    EXPECT_EQ(first->Size(), 10) << "the lock lies beyond the end and makes the file no longer";
    // Closing the handle releases its lock, with no separate unlock call.
    EXPECT_TRUE(first->Close());
    EXPECT_EQ(second->Lock(TLockKind::Exclusive, std::chrono::milliseconds(0)), TLockOutcome::Locked);
    EXPECT_TRUE(second->Close());
}

// Loads share the lock with each other, never with a write.
TEST(SystemFileSystem, ASharedLockKeepsOutWritesOnly) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    WriteWholeFile(path, "0123456789");
    auto load = SystemFileSystem().Open(path, TOpenMode::Read);
    auto otherLoad = SystemFileSystem().Open(path, TOpenMode::Read);
    auto write = SystemFileSystem().Open(path, TOpenMode::ReadWrite);
    ASSERT_TRUE(load && otherLoad && write);
    const std::chrono::milliseconds now(0);
    // The kinds of lock follow the open modes here: handles opened for reading take the shared
    // one, the handle opened for writing takes the exclusive one.
    EXPECT_EQ(load->Lock(TLockKind::Shared, now), TLockOutcome::Locked);
    EXPECT_EQ(otherLoad->Lock(TLockKind::Shared, now), TLockOutcome::Locked);
    EXPECT_EQ(write->Lock(TLockKind::Exclusive, now), TLockOutcome::Busy);
    EXPECT_TRUE(load->Close());
    EXPECT_EQ(write->Lock(TLockKind::Exclusive, now), TLockOutcome::Busy) << "one load still holds it";
    EXPECT_TRUE(otherLoad->Close());
    // The exclusive lock is granted once the last shared one is gone, and from then on it keeps a
    // new reader out until the writer closes.
    EXPECT_EQ(write->Lock(TLockKind::Exclusive, now), TLockOutcome::Locked);
    auto lateLoad = SystemFileSystem().Open(path, TOpenMode::Read);
    ASSERT_NE(lateLoad, nullptr);
    EXPECT_EQ(lateLoad->Lock(TLockKind::Shared, now), TLockOutcome::Busy) << "a write in progress";
    EXPECT_TRUE(write->Close());
    EXPECT_EQ(lateLoad->Lock(TLockKind::Shared, now), TLockOutcome::Locked);
}

TEST(SystemFileSystem, AHandleAndANameTellWhetherTheyLeadToOneFile) {
    TTempDir dir;
    WriteWholeFile(dir.File("cars.bin"), "cars");
    WriteWholeFile(dir.File("other.bin"), "other");
    auto file = SystemFileSystem().Open(dir.File("cars.bin"), TOpenMode::Read);
    ASSERT_NE(file, nullptr);
    const auto open = file->Identity();
    // There are two levels of answer: an empty result means that the look itself failed, while a
    // result with Known unset means that it found no file.
    ASSERT_TRUE(open && open->Known);
    EXPECT_GT(open->Links, 0u);
    const auto named = SystemFileSystem().Identity(dir.File("cars.bin"));
    const auto other = SystemFileSystem().Identity(dir.File("other.bin"));
    const auto missing = SystemFileSystem().Identity(dir.File("missing.bin"));
    ASSERT_TRUE(named && other && missing);
    EXPECT_TRUE(open->IsSameFile(*named));
    EXPECT_FALSE(open->IsSameFile(*other));
    EXPECT_FALSE(missing->Known);
    // An unknown identity equals nothing, not even itself, so two missing names are never taken
    // for one file.
    EXPECT_FALSE(missing->IsSameFile(*missing));
    file->Close();
}

class CopyFileReplacingTest : public testing::Test {
protected:
    // Members are initialised in the order of their declaration, and both paths below are built
    // from this folder, so it has to stay first.
    TTempDir Dir;
    const std::string Source = Dir.File("cars.bin");
    const std::string Target = Dir.File("cars.bak");
};

TEST_F(CopyFileReplacingTest, CopiesToANewTarget) {
    // The size is 204803 bytes, 3 more than a multiple of 1024, so with pieces of whole KiB the
    // last one is not full.
    const std::string bytes = PatternBytes(200 * 1024 + 3, 7);
    WriteWholeFile(Source, bytes);
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Copied);
    EXPECT_EQ(ReadText(Target), bytes);
    EXPECT_EQ(ReadText(Source), bytes);
    // Only the two files may remain: the name of a temporary file would make the sets differ.
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

TEST_F(CopyFileReplacingTest, ReplacesALongerOldTarget) {
    WriteWholeFile(Source, "short");
    // The old backup has 102400 bytes and the new one 5; writing over it without truncating or
    // replacing would leave the old tail behind.
    WriteWholeFile(Target, PatternBytes(100 * 1024, 3));
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Copied);
    EXPECT_EQ(ReadText(Target), "short");
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

TEST_F(CopyFileReplacingTest, CopiesAnEmptyFile) {
    WriteWholeFile(Source, "");
    WriteWholeFile(Target, "old");
    // With no bytes to copy, the old target must still be replaced by an empty file.
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Copied);
    EXPECT_EQ(ReadText(Target), "");
}

TEST_F(CopyFileReplacingTest, MissingSourceLeavesTheOldTarget) {
    WriteWholeFile(Target, "old backup");
    EXPECT_EQ(CopyByName(SystemFileSystem(), Dir.File("missing.bin"), Target), TCopyOutcome::Failed);
    // The text is that of the failed open, since the copy itself is never reached without a
    // source.
    EXPECT_EQ(SystemFileSystem().LastError(), "No such file or directory");
    EXPECT_EQ(ReadText(Target), "old backup");
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bak"}));
}

TEST_F(CopyFileReplacingTest, MissingTargetFolderFailsWithoutLeftovers) {
    WriteWholeFile(Source, "data");
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Dir.File("no-such-folder/cars.bak")), TCopyOutcome::Failed);
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin"}));
}

// Links, permission bits, FIFOs and name lengths as Linux has them.
#ifndef _WIN32
TEST_F(CopyFileReplacingTest, RefusesToCopyAFileOntoItself) {
    const std::string bytes = PatternBytes(70 * 1024, 5);
    WriteWholeFile(Source, bytes);
    // Source and target are one file here, which has an outcome of its own, apart from Failed.
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Source), TCopyOutcome::SameFile);

    // The same file under another spelling, through a link, or as a hard link.
    ASSERT_EQ(symlink("cars.bin", Target.c_str()), 0);
    ASSERT_EQ(link(Source.c_str(), Dir.File("hard.bak").c_str()), 0);
    // None of these names equals the source's as text, yet each leads to the same file, so the
    // comparison has to be by identity and not by path.
    for (const std::string& other : {Dir.Path() + "/./cars.bin", Target, Dir.File("hard.bak")}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(CopyByName(SystemFileSystem(), Source, other), TCopyOutcome::SameFile);
        EXPECT_EQ(ReadText(Source), bytes);
    }
    // The link itself must survive the refusal and not be swapped for a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(Target));
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak", "hard.bak"}));
}

TEST_F(CopyFileReplacingTest, ALinkedBackupIsWrittenThroughItsLink) {
    WriteWholeFile(Source, "new bytes");
    std::filesystem::create_directory(Dir.File("keep"));
    WriteWholeFile(Dir.File("keep/cars.bak"), "old backup");
    // A relative link is resolved from the folder that holds it, so this one leads to the old
    // backup in "keep".
    ASSERT_EQ(symlink("keep/cars.bak", Target.c_str()), 0);

    // Renaming a finished copy over the link's own name would turn the link into a file and leave
    // the old backup in "keep" as it was. The copy has to follow the link first and replace what
    // it leads to.
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Copied);
    EXPECT_TRUE(std::filesystem::is_symlink(Target));
    EXPECT_EQ(ReadText(Dir.File("keep/cars.bak")), "new bytes");
    // The temporary file went to the folder of the file the link leads to.
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak", "keep"}));
    // The default end iterator makes this a count of the entries: one means that the backup stands
    // alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.File("keep")), {}), 1);

    // A link to a name that does not exist yet gets the file there.
    ASSERT_EQ(symlink("keep/later.bak", Dir.File("later.bak").c_str()), 0);
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Dir.File("later.bak")), TCopyOutcome::Copied);
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("later.bak")));
    EXPECT_EQ(ReadText(Dir.File("keep/later.bak")), "new bytes");

    // A loop of links is no backup.
    ASSERT_EQ(symlink("loop.bak", Dir.File("loop.bak").c_str()), 0);
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Dir.File("loop.bak")), TCopyOutcome::Failed);
    EXPECT_EQ(SystemFileSystem().LastError(), "Too many levels of symbolic links");
}

// Another program replaces the file by renaming a new one over it, or
// deletes it: the handle keeps the file it opened.
TEST(SystemFileSystem, AHandleKnowsItsFileWasReplacedOrDeleted) {
    TTempDir dir;
    const std::string path = dir.File("cars.bin");
    WriteWholeFile(path, "cars");
    auto file = SystemFileSystem().Open(path, TOpenMode::Read);
    ASSERT_NE(file, nullptr);
    WriteWholeFile(dir.File("new.tmp"), "new");
    // The name now leads to another file. The handle still holds the old one, whose only name is
    // gone, hence its link count of 0.
    std::filesystem::rename(dir.File("new.tmp"), path);
    const auto replaced = file->Identity();
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->IsSameFile(*SystemFileSystem().Identity(path)));
    EXPECT_EQ(replaced->Links, 0u);

    // This handle holds the replacement, which is then deleted without a successor: its link count
    // falls to 0 too, and the name is no longer known.
    auto kept = SystemFileSystem().Open(path, TOpenMode::Read);
    ASSERT_NE(kept, nullptr);
    std::filesystem::remove(path);
    EXPECT_EQ(kept->Identity()->Links, 0u);
    EXPECT_FALSE(SystemFileSystem().Identity(path)->Known);
}

TEST_F(CopyFileReplacingTest, CopiesTheOpenFileWhateverItsNameLeadsTo) {
    const std::string bytes = PatternBytes(150 * 1024, 3);
    WriteWholeFile(Source, bytes);
    auto source = SystemFileSystem().Open(Source, TOpenMode::ReadWrite);
    ASSERT_NE(source, nullptr);
    WriteWholeFile(Dir.File("new.tmp"), "another file");
    // From here on the name leads to a file of 12 bytes, while the handle keeps the original. A
    // copy that opened the source again by name would fetch the wrong bytes.
    std::filesystem::rename(Dir.File("new.tmp"), Source);
    EXPECT_EQ(CopyFileReplacing(SystemFileSystem(), *source, static_cast<std::int64_t>(bytes.size()), Target),
              TCopyOutcome::Copied);
    EXPECT_EQ(ReadText(Target), bytes);
}

// A file shortened, lengthened or changed while it is copied gives no
// backup: the earlier one stays, whole.
TEST_F(CopyFileReplacingTest, ASourceChangedWhileCopiedKeepsTheEarlierTarget) {
    const std::string bytes = PatternBytes(200 * 1024, 5);
    struct TChange {
        const char* What;
        std::function<bool(std::int64_t offset)> Check;  // runs at each piece
    };
    // The first two changes hit the file itself and return true, so the copy has to notice on its
    // own that the size no longer fits: 10 or 204801 bytes instead of 204800. The third leaves the
    // file alone and refuses the first piece that begins at 131072 or later, when earlier pieces
    // have already passed.
    const std::vector<TChange> changes = {
        {"shortened", [&](std::int64_t) { std::filesystem::resize_file(Source, 10); return true; }},
        {"lengthened", [&](std::int64_t) { std::filesystem::resize_file(Source, bytes.size() + 1); return true; }},
        {"a piece refused", [](std::int64_t offset) { return offset < 128 * 1024; }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.What);
        // The round before may have resized the source, so both files are written anew before the
        // handle is opened and the size is passed on.
        WriteWholeFile(Source, bytes);
        WriteWholeFile(Target, "earlier backup");
        auto source = SystemFileSystem().Open(Source, TOpenMode::Read);
        ASSERT_NE(source, nullptr);
        // The check is also handed the bytes of the piece and their number; these cases decide by
        // the offset alone.
        const TCopyCheck check = [&](std::int64_t offset, const std::uint8_t*, std::size_t) {
            return change.Check(offset);
        };
        const auto size = static_cast<std::int64_t>(bytes.size());
        EXPECT_EQ(CopyFileReplacing(SystemFileSystem(), *source, size, Target, check), TCopyOutcome::Changed);
        EXPECT_EQ(ReadText(Target), "earlier backup");
        EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
    }
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. As stat follows links, a link gives the permissions of the file it leads to.
mode_t PermissionsOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(CopyFileReplacingTest, TheBackupTakesTheSourcePermissions) {
    WriteWholeFile(Source, "private");
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(Source.c_str(), mode), 0);
        WriteWholeFile(Target, "old");
        // The mode is set outright, as the one at creation depends on the umask. It differs from
        // all three source modes, so a backup that kept its old permissions would fail in each
        // round.
        ASSERT_EQ(chmod(Target.c_str(), 0666), 0);
        EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Copied);
        EXPECT_EQ(PermissionsOf(Target), mode);
    }
}

TEST_F(CopyFileReplacingTest, KeepsAWriteProtectedOrIrregularBackup) {
    WriteWholeFile(Source, "new");
    WriteWholeFile(Target, "pristine");
    // A rename asks for write permission on the folder, not on the file it replaces, so it would
    // overwrite this backup without complaint. The protection has to be looked up before the copy.
    ASSERT_EQ(chmod(Target.c_str(), 0444), 0);
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Failed);
    EXPECT_EQ(SystemFileSystem().LastError(), "The file is write-protected");
    EXPECT_EQ(ReadText(Target), "pristine");
    EXPECT_EQ(PermissionsOf(Target), 0444);
    std::filesystem::remove(Target);

    // A FIFO must be recognised by its kind: opening it for writing would wait for a reader, and
    // renaming over it would destroy it.
    ASSERT_EQ(mkfifo(Target.c_str(), 0600), 0);
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Failed);
    EXPECT_EQ(SystemFileSystem().LastError(), "Not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(Target));
    std::filesystem::remove(Target);

    std::filesystem::create_directory(Target);
    EXPECT_EQ(CopyByName(SystemFileSystem(), Source, Target), TCopyOutcome::Failed);
    EXPECT_EQ(SystemFileSystem().LastError(), "Is a directory");
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
}

TEST_F(CopyFileReplacingTest, ABackupNameAtTheLengthLimitGetsItsCopy) {
    // With four characters of extension the names have exactly NAME_MAX characters, 251 + 4 = 255
    // on Linux. A temporary name made by lengthening the target's name would be too long to
    // create.
    const std::string name(NAME_MAX - 4, 'c');
    const std::string source = Dir.File(name + ".bin");
    const std::string target = Dir.File(name + ".bak");
    WriteWholeFile(source, "long");
    EXPECT_EQ(CopyByName(SystemFileSystem(), source, target), TCopyOutcome::Copied);
    EXPECT_EQ(ReadText(target), "long");
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{name + ".bin", name + ".bak"}));
}

#endif

TEST_F(CopyFileReplacingTest, AnyFailingOperationLeavesTheOldTargetAndNoTemporaryFile) {
    const std::string bytes = PatternBytes(150 * 1024, 11);
    WriteWholeFile(Source, bytes);

    TFaultyFileSystem counting;
    // With no failure asked for, this run must succeed; it serves to count the operations, which
    // sets the length of the loop below.
    ASSERT_EQ(CopyByName(counting, Source, Target), TCopyOutcome::Copied);
    const int operations = counting.Operations;

    int failures = 0;
    for (int failing = 1; failing <= operations; ++failing) {
        SCOPED_TRACE("operation " + std::to_string(failing) + " of " + std::to_string(operations) + " fails");
        // An earlier round may have completed its copy, so the old backup is put back each time.
        WriteWholeFile(Target, "old backup");
        TFaultyFileSystem files;
        files.FailAt = failing;
        // Either result is accepted in a single round, but each has its own demand: the new bytes
        // complete, or the old backup untouched.
        if (CopyByName(files, Source, Target) == TCopyOutcome::Copied) {
            EXPECT_EQ(ReadText(Target), bytes);
        } else {
            ++failures;
            EXPECT_EQ(ReadText(Target), "old backup");
            // The reason must be that of the operation that failed, even after the clean-up that
            // follows it.
            EXPECT_EQ(files.LastError(), "Input/output error");
        }
        // The names must be right after success and failure alike; the source must stay unchanged
        // as well.
        EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"cars.bin", "cars.bak"}));
        EXPECT_EQ(ReadText(Source), bytes);
    }
    // Two failures are no failures of the copy: the open of a temporary
    // name is tried again under another name, and the source's close loses
    // nothing. A comparison of source and target that cannot look stops the
    // copy, as it cannot tell that the target is not the source.
    EXPECT_EQ(failures, operations - 2);
}

TEST_F(CopyFileReplacingTest, WrittenFileReplacesTheTargetOrLeavesItWhole) {
    WriteWholeFile(Target, "old document");
    EXPECT_EQ(WriteOutputFile(SystemFileSystem(), Target, "new document"), TWriteOutcome::Written);
    EXPECT_EQ(ReadText(Target), "new document");

    TFaultyFileSystem counting;
    ASSERT_EQ(WriteOutputFile(counting, Target, "newer document"), TWriteOutcome::Written);
    // The counting run replaced the document, so the starting text is put back before the first
    // failure.
    WriteWholeFile(Target, "new document");
    for (int failing = 1; failing <= counting.Operations; ++failing) {
        // Failures are numbered from 1 and the log from 0, so operation 1 is found at Log[0].
        SCOPED_TRACE("operation " + std::to_string(failing) + " (" + counting.Log[failing - 1] + ") fails");
        TFaultyFileSystem files;
        files.FailAt = failing;
        const bool written = WriteOutputFile(files, Target, "newer document") == TWriteOutcome::Written;
        // A temporary file that cannot be made is tried under another name;
        // a stream of the program's own whose file cannot be told is none.
        EXPECT_EQ(written, counting.Log[failing - 1] == "open" || counting.Log[failing - 1] == "identity");
        if (!written) {
            EXPECT_EQ(files.LastError(), "Input/output error");
        }
        // Nothing in between is allowed: the target holds one document or the other, never a part
        // or a mixture.
        EXPECT_EQ(ReadText(Target), written ? "newer document" : "new document");
        EXPECT_EQ(FileNamesIn(Dir), std::set<std::string>{"cars.bak"});
        WriteWholeFile(Target, "new document");
    }
}

class WriteOutputFileTest : public testing::Test {
protected:
    TTempDir Dir;
    const std::string Target = Dir.File("tune.json");
};

#ifndef _WIN32
TEST_F(WriteOutputFileTest, KeepsLinksAndPermissions) {
    WriteWholeFile(Dir.File("real.json"), "old");
    ASSERT_EQ(chmod(Dir.File("real.json").c_str(), 0600), 0);
    ASSERT_EQ(symlink("real.json", Target.c_str()), 0);
    EXPECT_EQ(WriteOutputFile(SystemFileSystem(), Target, "new"), TWriteOutcome::Written);
    EXPECT_TRUE(std::filesystem::is_symlink(Target));
    EXPECT_EQ(ReadText(Dir.File("real.json")), "new");
    // The contents are new but the permissions are the old ones, so a private document stays
    // private.
    EXPECT_EQ(PermissionsOf(Dir.File("real.json")), 0600);

    // A new file gets 0666 less the umask.
    const mode_t old = umask(027);
    EXPECT_EQ(NewFilePermissions(), 0640u);
    EXPECT_EQ(WriteOutputFile(SystemFileSystem(), Dir.File("fresh.json"), "fresh"), TWriteOutcome::Written);
    umask(old);
    EXPECT_EQ(PermissionsOf(Dir.File("fresh.json")), 0640);
    EXPECT_EQ(ReadText(Dir.File("fresh.json")), "fresh");

    ASSERT_EQ(chmod(Dir.File("real.json").c_str(), 0400), 0);
    // The protection is that of the file behind the link, and its contents stay as they were.
    EXPECT_NE(WriteOutputFile(SystemFileSystem(), Target, "newer"), TWriteOutcome::Written);
    EXPECT_EQ(SystemFileSystem().LastError(), "The file is write-protected");
    EXPECT_EQ(ReadText(Dir.File("real.json")), "new");
}

TEST_F(WriteOutputFileTest, WritesIntoDevicesAndPipes) {
    // A device has to be opened and written into: replacing its name by a finished file would put
    // a regular file where the device was.
    EXPECT_EQ(WriteOutputFile(SystemFileSystem(), "/dev/null", "discarded"), TWriteOutcome::Written);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // The device opens; what fails is the write.
    EXPECT_EQ(WriteOutputFile(SystemFileSystem(), "/dev/full", "no room"), TWriteOutcome::NotWritten);
    EXPECT_EQ(SystemFileSystem().LastError(), "No space left on device");

    ASSERT_EQ(mkfifo(Target.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader has to
    // run in a thread of its own.
    std::thread reader([&] { received = ReadText(Target); });
    EXPECT_EQ(WriteOutputFile(SystemFileSystem(), Target, "through the pipe"), TWriteOutcome::Written);
    // The thread fills the string, so it may be read only after the join.
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(std::filesystem::is_fifo(Target));
    EXPECT_EQ(FileNamesIn(Dir), std::set<std::string>{"tune.json"});

    EXPECT_NE(WriteOutputFile(SystemFileSystem(), Dir.Path(), "a folder"), TWriteOutcome::Written);
    EXPECT_EQ(SystemFileSystem().LastError(), "Is a directory");
}

TEST_F(WriteOutputFileTest, WritesIntoItsOwnDescriptorsWhereTheyStand) {
    // A file held open for appending, whose owner may not write it: the
    // descriptor is written into, the file is neither replaced nor truncated.
    WriteWholeFile(Target, "earlier\n");
    // In append mode each write lands at the current end of the file, so the lines below follow
    // one another.
    const int descriptor = open(Target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // Permissions are checked when a file is opened, so the descriptor stays writable although a
    // new open by name would be refused to an ordinary user.
    ASSERT_EQ(chmod(Target.c_str(), 0400), 0);
    struct stat before {};
    ASSERT_EQ(stat(Target.c_str(), &before), 0);
    const std::string number = std::to_string(descriptor);
    std::string expected = "earlier\n";
    for (const std::string& name : {"/dev/fd/" + number, "/proc/self/fd/" + number, "/dev/./fd/../fd/" + number}) {
        SCOPED_TRACE(name);
        // Each write sends the name it was made through, so the growing text shows which of the
        // spellings reached the file.
        EXPECT_EQ(WriteOutputFile(SystemFileSystem(), name, name + "\n"), TWriteOutcome::Written);
        expected += name + "\n";
        EXPECT_EQ(ReadText(Target), expected);
    }
    struct stat after {};
    ASSERT_EQ(stat(Target.c_str(), &after), 0);
    // An unchanged inode number shows that the file was written into, not replaced by another
    // under the same name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(FileNamesIn(Dir), std::set<std::string>{"tune.json"});

    close(descriptor);
    // The number now belongs to no open file, so the write must fail and add nothing to the
    // document.
    EXPECT_NE(WriteOutputFile(SystemFileSystem(), "/dev/fd/" + number, "closed"), TWriteOutcome::Written);
    EXPECT_EQ(SystemFileSystem().LastError(), "Bad file descriptor");
    EXPECT_EQ(ReadText(Target), expected);
}

// The standard output redirected to a file (`>> log`): every name that leads
// to that file is written into at the stream's end, never replaced.
TEST_F(WriteOutputFileTest, AnyNameOfTheStandardOutputIsWrittenIntoNotReplaced) {
    const std::string log = Dir.File("log");
    WriteWholeFile(log, "earlier\n");
    ASSERT_EQ(symlink("/dev/stdout", Dir.File("out").c_str()), 0);
    // Text still buffered for the standard output would otherwise be flushed into the log once
    // descriptor 1 leads there.
    std::fflush(stdout);
    const int saved = dup(1);
    const int appended = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_TRUE(saved >= 0 && appended >= 0);
    // From here until the descriptor is restored, anything printed to the standard output ends up
    // in the log.
    ASSERT_EQ(dup2(appended, 1), 1);
    close(appended);
    struct stat before {};
    stat(log.c_str(), &before);
    // The outcomes are collected and compared later, since a failure reported now would itself be
    // written into the log.
    std::vector<TWriteOutcome> outcomes;
    // The last name is that of the log itself, an ordinary file that would be replaced if the
    // standard output did not lead to it.
    for (const std::string& name : {std::string("/proc/thread-self/fd/1"), Dir.File("out"), log})
        outcomes.push_back(WriteOutputFile(SystemFileSystem(), name, name + "\n"));
    // This brings the real standard output back before the first comparison that may print.
    dup2(saved, 1);
    close(saved);

    EXPECT_EQ(outcomes, std::vector<TWriteOutcome>(3, TWriteOutcome::Written));
    // The three lines follow the earlier one in the order of the calls, so no write started at the
    // beginning or truncated the file.
    EXPECT_EQ(ReadText(log), "earlier\n/proc/thread-self/fd/1\n" + Dir.File("out") + "\n" + log + "\n");
    struct stat after {};
    stat(log.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(FileNamesIn(Dir), (std::set<std::string>{"log", "out"}));
}

#endif

TEST(ReadStream, ReadsFilesAndPipesToTheirEnd) {
    TTempDir dir;
    const std::string path = dir.File("tune.json");
    WriteWholeFile(path, "0123456789");
    EXPECT_EQ(ReadThroughStream(SystemFileSystem(), path), "0123456789");
    // No value means that the read failed, which keeps it apart from an empty file.
    EXPECT_EQ(ReadThroughStream(SystemFileSystem(), dir.File("none.json")), std::nullopt);
    EXPECT_EQ(SystemFileSystem().LastError(), "No such file or directory");
    EXPECT_EQ(ReadThroughStream(SystemFileSystem(), dir.Path()), std::nullopt);
    EXPECT_EQ(SystemFileSystem().LastError(), "Is a directory");

#ifndef _WIN32
    const std::string fifo = dir.File("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // These 204800 bytes are more than a Linux pipe holds by default, 65536, so the reader has to
    // go on while the writer refills it.
    const std::string sent = PatternBytes(200 * 1024, 3);
    // Each side's open waits for the other, hence the thread. A FIFO has no size to go by, so its
    // end is reached when the writer closes it.
    std::thread writer([&] { WriteWholeFile(fifo, sent); });
    EXPECT_EQ(ReadThroughStream(SystemFileSystem(), fifo), sent);
    writer.join();
#endif
}

}  // namespace
}  // namespace ombrelux
