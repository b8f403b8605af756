#include "tune/FileDiff.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "data/Messages.h"
#include "platform/FileSystem.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"
#include "tune/TuneText.h"

namespace ombrelux {
namespace {

using test::TVehicleFileBuilder;

float FloatOfBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

class FileDiffTest : public ::testing::Test {
protected:
    TVehicleSession Load(const std::string& name, const TVehicleFileBuilder& builder) {
        builder.Save(Dir.File(name));
        return TVehicleSession(Dir.File(name), false, SystemFileSystem());
    }

    test::TTempDir Dir;
};

// The trailers are measured from each file's own table end, so a file with
// fewer records compares its trailer from an earlier offset.
TEST_F(FileDiffTest, RecordsOfTheLongerFileAreInItOnlyAndEachTrailerStartsAtItsOwnTableEnd) {
    TVehicleFileBuilder oldFile;
    TVehicleFileBuilder newFile;
    for (const char* name : {"alfa", "bmw"}) {
        oldFile.AddCar(name);
        newFile.AddCar(name);
    }
    oldFile.AddCar("cord", 600);
    oldFile.SetTrailer({1, 2, 3, 4, 5});
    newFile.SetTrailer({1, 2, 9, 4, 5, 6});
    const TFileDiff diff = CompareVehicleFiles(Load("old.bin", oldFile), Load("new.bin", newFile));

    ASSERT_EQ(diff.Records.size(), 1u);
    EXPECT_EQ(diff.Records[0].Index, 2);
    EXPECT_TRUE(diff.Records[0].InOld);
    EXPECT_FALSE(diff.Records[0].InNew);
    EXPECT_FALSE(diff.HeaderDiffers());
    EXPECT_EQ(diff.OldTrailerSize, 5);
    EXPECT_EQ(diff.NewTrailerSize, 6);
    EXPECT_EQ(diff.TrailerOtherBytes, 1);
    EXPECT_FALSE(diff.Same());

    const TFileDiff reversed = CompareVehicleFiles(Load("new2.bin", newFile), Load("old2.bin", oldFile));
    ASSERT_EQ(reversed.Records.size(), 1u);
    EXPECT_FALSE(reversed.Records[0].InOld);
    EXPECT_TRUE(reversed.Records[0].InNew);
}

// Equal bits are no difference even for a NaN, and a NaN of other bits is
// one; the bytes past the loaded part of a long record are read and counted.
TEST_F(FileDiffTest, ValuesDifferByTheirBitsAndBytesPastTheLoadedPartAreCounted) {
    const int idle = *FindField("IdleRPM");
    const int weight = *FindField("Weight");
    TVehicleFileBuilder oldFile;
    oldFile.AddCar("alfa", 100000);
    oldFile.SetFloat(0, FieldRecordOffset(idle), FloatOfBits(0x7fc00000));
    oldFile.SetFloat(0, FieldRecordOffset(weight), FloatOfBits(0x7fc00000));
    TVehicleFileBuilder newFile = oldFile;
    newFile.SetFloat(0, FieldRecordOffset(weight), FloatOfBits(0x7fc00001));
    constexpr std::int32_t Far = CarRecordSize + 70000;
    newFile.SetByte(0, Far, static_cast<std::uint8_t>(oldFile.RecordBytes(0)[Far] + 1));

    const TFileDiff diff = CompareVehicleFiles(Load("old.bin", oldFile), Load("new.bin", newFile));
    ASSERT_EQ(diff.Records.size(), 1u);
    EXPECT_EQ(diff.Records[0].Fields, std::vector<int>({weight}));
    EXPECT_EQ(diff.Records[0].OtherBytes, 1);
    EXPECT_FALSE(diff.Records[0].NameDiffers);
    EXPECT_FALSE(diff.Records[0].LengthDiffers);

    EXPECT_TRUE(CompareVehicleFiles(Load("a.bin", oldFile), Load("b.bin", oldFile)).Same());
}

// The bytes the loader does not keep are read again; a file that has grown
// since would be compared against the wrong bytes.
TEST_F(FileDiffTest, AFileChangedInSizeSinceItWasLoadedIsRefused) {
    TVehicleFileBuilder builder;
    builder.AddCar("alfa");
    const TVehicleSession oldSession = Load("old.bin", builder);
    const TVehicleSession newSession = Load("new.bin", builder);
    builder.SetTrailer({7});
    builder.Save(Dir.File("new.bin"));
    try {
        CompareVehicleFiles(oldSession, newSession);
        FAIL() << "no error";
    } catch (const EInputError& error) {
        EXPECT_EQ(error.Message(), ChangedOnDiskMessage(Dir.File("new.bin")));
    }
}

}  // namespace
}  // namespace ombrelux
