/*
 * Copies one car record over another in a real file and compares the result byte by byte, together
 * with the messages shown and the records in memory. A copy takes bytes 36 to 1783 of the source
 * record and leaves the rest of the destination as it was. CopyCommand loads the file again after
 * the attempt, even a failed one, so the record count tells whether that reload worked.
 */
#include <filesystem>

#include "EditorFixture.h"

namespace ombrelux::test {
namespace {

class CopyRecordTest : public EditorFixture {};

TEST_F(CopyRecordTest, CopiesTheBodyAndNothingElse) {
    // The pairs go forward over a gap, backward over it and between neighbours. Each pass saves
    // the built file anew, so no copy feeds the next.
    for (const auto& [source, destination] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{1, 2}}) {
        Builder.Save(Path);
        ASSERT_TRUE(Editor->LoadFile(Path));
        const auto before = FileBytes();
        Dialogs.Shown.clear();

        EXPECT_TRUE(Editor->CopyCommand(source, destination));

        const auto after = FileBytes();
        ASSERT_EQ(after.size(), before.size());
        const std::size_t from = Builder.Offset(source), to = Builder.Offset(destination);
        for (std::size_t i = 0; i < after.size(); ++i) {
            // For destination 2, to is 8 + 2 * 1784 = 3576, so offsets 3612 to 5359 come from the
            // source and all others stay.
            const bool inBody = i >= to + 36 && i < to + 1784;
            const auto expected = inBody ? before[from + (i - to)] : before[i];
            ASSERT_EQ(after[i], expected) << "offset " << i << " copying " << source << " to " << destination;
        }
        EXPECT_EQ(Dialogs.Shown.back(), "Copied Record Saved");
        // Reloaded: the destination shows the source's values under its own name.
        EXPECT_EQ(Editor->FormShowing(destination), Editor->FormShowing(source));
        EXPECT_EQ(Editor->Records()[destination].InternalName(), destination == 0 ? "fordtco" : "Flamer");
        EXPECT_EQ(Editor->ListTexts().size(), 3u);
    }
}

TEST_F(CopyRecordTest, BackupYesHoldsTheFileBeforeTheCopy) {
    const auto before = FileBytes();
    Dialogs.Answers = {true};
    EXPECT_TRUE(Editor->CopyCommand(0, 1));
    EXPECT_EQ(ReadFileBytes(BackupPath), before);
    EXPECT_EQ(Dialogs.Shown.front(), "? Backup cars.bin to cars.bak?");
}

TEST_F(CopyRecordTest, RefusesRecordsShorterThanTheBody) {
    TVehicleFileBuilder shortOnes;
    shortOnes.AddCar("fordtco");
    // At 1779 bytes this record ends five bytes before the body does, so it is refused both as
    // source and as destination.
    shortOnes.AddCar("taxi", 1779);
    shortOnes.AddCar("Flamer", 1800);
    shortOnes.Save(Path);
    ASSERT_TRUE(Editor->OpenFile(Path));
    const auto before = FileBytes();

    for (const auto& [source, destination] : {std::pair{0, 1}, std::pair{1, 0}}) {
        Dialogs.Shown.clear();
        EXPECT_FALSE(Editor->CopyCommand(source, destination));
        // The length check comes before the backup question, so the refusal is the only message.
        EXPECT_EQ(Dialogs.Shown,
                  std::vector<std::string>{
                      "cannot copy: Falconer Yellowcar (taxi) is shorter than 1784 bytes; nothing was written"});
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(Editor->RecordCount(), 3) << "the file is loaded again";
    }
    EXPECT_TRUE(Editor->CopyCommand(0, 2)) << "a longer record keeps its tail";
    const auto after = FileBytes();
    const std::size_t tail = Builder.Offset(2) + 1784;
    EXPECT_TRUE(std::equal(after.begin() + tail, after.end(), before.begin() + tail));
}

TEST_F(CopyRecordTest, UnreadableOrUnwritableFileWritesNothingAndSaysSo) {
    const auto before = FileBytes();
    Files.Unopenable = {Path};
    EXPECT_FALSE(Editor->CopyCommand(0, 1));
    EXPECT_EQ(Dialogs.Shown,
              (std::vector<std::string>{"? Backup cars.bin to cars.bak?",
                                        "unable to open file for writing " + Path,
                                        "unable to open file for reading " + Path}));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Editor->RecordCount(), 0) << "the reload failed too";
}

TEST_F(CopyRecordTest, FileChangedOnDiskIsNotWritten) {
    // The file drops from 5360 to 5260 bytes, which cuts 100 bytes off car 2, the source of the
    // copy.
    std::filesystem::resize_file(Path, 8 + 3 * 1784 - 100);
    const auto before = FileBytes();
    EXPECT_FALSE(Editor->CopyRecord(2, 0));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Dialogs.Shown.back(), Path + " has changed since it was loaded; open it again");
}

TEST_F(CopyRecordTest, EveryFailingOperationLeavesTheFileWholeOrCopied) {
    const auto before = FileBytes();
    // This copy runs without a fault and gives the bytes that a finished copy must have.
    Editor->CopyRecord(0, 1);
    const auto copied = FileBytes();
    // Each pass fails one operation later than the last, until the copy finishes before its fault
    // is reached.
    for (int failAt = 1;; ++failAt) {
        WriteFileBytes(Path, before);
        ASSERT_TRUE(Editor->LoadFile(Path));
        Dialogs.Shown.clear();
        // Answering yes brings the operations of the backup into the range that is failed.
        Dialogs.Answers = {true};
        Files.Operations = 0;
        Files.FailAt = failAt;
        const bool done = Editor->CopyRecord(0, 1);
        // The fault is turned off here because the next pass calls LoadFile through the same
        // Files.
        Files.FailAt = 0;
        if (done) {
            EXPECT_EQ(FileBytes(), copied);
            EXPECT_EQ(ReadFileBytes(BackupPath), before);
            EXPECT_EQ(Dialogs.Shown.back(), "Copied Record Saved");
            break;
        }
        // The bound ends the test if the copy never succeeds.
        ASSERT_LT(failAt, 100);
        EXPECT_NE(Dialogs.Shown.back(), "Copied Record Saved") << failAt;
        EXPECT_EQ(Dialogs.Shown.size(), 2u) << "one failure message, at " << failAt;
        // The whole copy is accepted beside the old bytes, but a mixture of the two is not.
        const auto now = FileBytes();
        EXPECT_TRUE(now == before || now == copied) << "a failure at operation " << failAt << " left part of the body";
    }
}

}  // namespace
}  // namespace ombrelux::test
