#include <gtest/gtest.h>

#include <filesystem>

#include "data/VehicleLoader.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux {
namespace {

using test::TTempDir;
using test::TVehicleFileBuilder;

class VehicleLoaderTest : public ::testing::Test {
protected:
    TLoadResult Load(const TVehicleFileBuilder& builder) {
        builder.Save(Path);
        return LoadVehicleFile(SystemFileSystem(), Path);
    }
    TLoadResult Load(const std::vector<std::uint8_t>& bytes) {
        test::WriteFileBytes(Path, bytes);
        return LoadVehicleFile(SystemFileSystem(), Path);
    }

    TTempDir Dir;
    std::string Path = Dir.File("cars.bin");
};

TEST_F(VehicleLoaderTest, WalksRecordsOfTheGamesLength) {
    TVehicleFileBuilder builder;
    builder.AddCar("fordtco");
    builder.AddCar("nosuchcar");
    builder.AddCar("Flamer");
    const auto result = Load(builder);

    ASSERT_TRUE(result.Loaded) << result.Error;
    const auto& set = result.RecordSet;
    EXPECT_EQ(set.RecordCount, 3);
    EXPECT_EQ(set.RecordOffsets, (std::vector<std::int32_t>{8, 1792, 3576}));
    EXPECT_EQ(set.ListTexts, (std::vector<std::string>{"Bolt Ace Coupe (fordtco)", "nosuchcar", "Flamer (Flamer)"}));
    const auto bytes = builder.Bytes();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::equal(set.Records[i].Bytes.begin(), set.Records[i].Bytes.end(),
                               bytes.begin() + set.RecordOffsets[i]))
            << "record " << i;
}

TEST_F(VehicleLoaderTest, WalksOtherLengthsHeaderBytesAndTrailer) {
    TVehicleFileBuilder builder;
    builder.AddCar("a", 548);
    builder.AddCar("b", 2000);
    builder.AddCar("c");
    builder.SetHeaderBytes(0xFFFFFFFF).SetTrailer({1, 2, 3});
    const auto result = Load(builder);

    ASSERT_TRUE(result.Loaded) << result.Error;
    EXPECT_EQ(result.RecordSet.RecordOffsets, (std::vector<std::int32_t>{8, 560, 2564}));
    EXPECT_EQ(result.RecordSet.Records[2].InternalName(), "c");
}

TEST_F(VehicleLoaderTest, TwoRecordsOfOneNameAreListedTwice) {
    TVehicleFileBuilder builder;
    builder.AddCar("taxi");
    builder.AddCar("taxi");
    const auto result = Load(builder);
    ASSERT_TRUE(result.Loaded);
    EXPECT_EQ(result.RecordSet.ListTexts,
              (std::vector<std::string>{"Falconer Yellowcar (taxi)", "Falconer Yellowcar (taxi)"}));
}

TEST_F(VehicleLoaderTest, EmptyTableLoadsWithoutRecords) {
    TVehicleFileBuilder builder;
    builder.SetTrailer(std::vector<std::uint8_t>(600, 0xAB));
    const auto result = Load(builder);
    ASSERT_TRUE(result.Loaded);
    EXPECT_EQ(result.RecordSet.RecordCount, 0);
    EXPECT_TRUE(result.RecordSet.Records.empty());
    EXPECT_TRUE(result.RecordSet.ListTexts.empty());
}

TEST_F(VehicleLoaderTest, NamesAreDecodedFromWindows1250) {
    TVehicleFileBuilder builder;
    builder.AddCar("");
    builder.SetRawName(0, {0x8A, 'k', 'o', 'd', 0xE1});
    builder.AddCar("");
    builder.SetRawName(1, std::vector<std::uint8_t>(32, 'n'));
    const auto result = Load(builder);
    ASSERT_TRUE(result.Loaded);
    EXPECT_EQ(result.RecordSet.ListTexts[0], "Škodá");
    EXPECT_EQ(result.RecordSet.ListTexts[1], std::string(32, 'n'));
}

TEST_F(VehicleLoaderTest, MissingFileIsReportedWithItsPath) {
    const auto result = LoadVehicleFile(SystemFileSystem(), Dir.File("missing.bin"));
    EXPECT_FALSE(result.Loaded);
    EXPECT_EQ(result.Error, "unable to open file for reading " + Dir.File("missing.bin"));
    EXPECT_EQ(LoadVehicleFile(SystemFileSystem(), "").Error, "unable to open file for reading ");
}

TEST_F(VehicleLoaderTest, RefusesFramingThatDoesNotFitTheFile) {
    auto car = [](std::int32_t length, int count = 1) {
        TVehicleFileBuilder builder;
        for (int i = 0; i < count; ++i) builder.AddCar("x", length);
        return builder;
    };
    auto truncated = [](TVehicleFileBuilder builder, std::size_t drop) {
        auto bytes = builder.Bytes();
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    const struct {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        std::string Problem;
    } cases[] = {
        {"empty file", {}, "the file is too short for a header (0 bytes)"},
        {"half a header", {0, 0, 0, 0, 1, 0}, "the file is too short for a header (6 bytes)"},
        {"negative count", car(1780).SetCount(-1).Bytes(), "negative record count -1"},
        {"count beyond the file", car(1780).SetCount(4).Bytes(), "record count 4 does not fit in a file of 1792 bytes"},
        {"count one beyond the records", car(1780).SetCount(2).Bytes(),
         "record 1 at offset 1792 reaches past the end of the file"},
        {"huge count", car(1780).SetCount(0x7FFFFFFF).Bytes(),
         "record count 2147483647 does not fit in a file of 1792 bytes"},
        {"length below 548", car(547).SetTrailer(std::vector<std::uint8_t>(100)).Bytes(), "record 0 at offset 8 is too short (length 547, at least 548 needed)"},
        {"negative length", car(-4, 2).SetTrailer(std::vector<std::uint8_t>(2000)).Bytes(), "record 0 at offset 8 is too short (length -4, at least 548 needed)"},
        {"record cut short", truncated(car(1780), 1),
         "record 0 at offset 8 reaches past the end of the file (length 1780, file size 1791)"},
        {"second record cut short", truncated(car(1780, 2), 1300),
         "record 1 at offset 1792 reaches past the end of the file"},
    };
    for (const auto& c : cases) {
        const auto result = Load(c.Bytes);
        EXPECT_FALSE(result.Loaded) << c.What;
        EXPECT_EQ(result.Error, "invalid vehicle file " + Path + ": " + c.Problem) << c.What;
        EXPECT_EQ(result.RecordSet.RecordCount, 0) << c.What;
        EXPECT_TRUE(result.RecordSet.Records.empty()) << c.What;
    }
}

TEST_F(VehicleLoaderTest, RefusesRecordsBeyondTwoGibibytes) {
    // A sparse file: one record whose length carries it past 2 GiB.
    TVehicleFileBuilder builder;
    builder.AddCar("x", 548);
    auto bytes = builder.Bytes();
    const std::int32_t length = 0x7FFFFFF8;
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    test::WriteFileBytes(Path, bytes);
    std::filesystem::resize_file(Path, std::uintmax_t{8} + length + 4);

    const auto result = LoadVehicleFile(SystemFileSystem(), Path);
    EXPECT_FALSE(result.Loaded);
    EXPECT_EQ(result.Error, "invalid vehicle file " + Path +
                                ": record 0 at offset 8 ends beyond the 2 GiB that record offsets can address");
}

}  // namespace
}  // namespace ombrelux
