/*
 * Writes vehicle files, valid and broken, and checks what LoadVehicleFile makes of them. A file is
 * four header bytes, a four-byte count and then the records, each led by a four-byte length that
 * does not count itself. The loader walks from record to record by these lengths and holds the
 * head of each, 552 bytes. The first tests cover the walk, the names and the refusals. The later
 * ones shrink the block size, which must change neither records nor refusals, and make the file
 * operations fail one at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/VehicleLoader.h"
#include "support/FaultyFileSystem.h"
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

    // Dir must be declared before Path, whose initializer uses it.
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
    // Each record takes 4 + 1780 = 1784 bytes here: 8 + 1784 = 1792, and 1792 + 1784 = 3576.
    EXPECT_EQ(set.RecordOffsets, (std::vector<std::int32_t>{8, 1792, 3576}));
    EXPECT_EQ(set.ListTexts, (std::vector<std::string>{"Bolt Ace Coupe (fordtco)", "nosuchcar", "Flamer (Flamer)"}));
    const auto bytes = builder.Bytes();
    // Only the head of a record is held, from its length field on, so the comparison begins at the
    // record's offset and runs for the held size.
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
    // The offsets follow the lengths: 8 + 4 + 548 = 560, then 560 + 4 + 2000 = 2564. The three
    // trailing bytes belong to no record and are no error.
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
    // 600 bytes would be enough for a record head, so this shows that the count alone decides how
    // many records are read.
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
    // In Windows-1250 0x8A is Š and 0xE1 is á. The second name below fills all 32 bytes and so has
    // no terminator.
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
    // One car makes a file of 8 + 1784 = 1792 bytes. Four records need at least 4 * 552 = 2208
    // bytes, more than the 1784 after the header, so the count itself is refused. Two need 1104,
    // which fits, so the error shows only when the walk reaches record 1 at the end of the file.
    const struct {
        const char* What;
        // The trailers keep the file long enough for a record head, so that the length is what
        // gets refused: with length 547 alone the file would end at 559, while a first head ends
        // at 560.
        std::vector<std::uint8_t> Bytes;
        // The length is named only where the record's head is whole. One byte less leaves 1791
        // bytes and a whole head; 1300 bytes off two cars leave 2276, and record 1 has 484 of the
        // 552 bytes its head needs.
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
        // A refused load hands back an empty set, even where the records before the bad one were
        // in order.
        EXPECT_EQ(result.RecordSet.RecordCount, 0) << c.What;
        EXPECT_TRUE(result.RecordSet.Records.empty()) << c.What;
    }
}

TEST_F(VehicleLoaderTest, RefusesRecordsBeyondTwoGibibytes) {
    // A sparse file: one record whose length carries it past 2 GiB.
    TVehicleFileBuilder builder;
    builder.AddCar("x", 548);
    auto bytes = builder.Bytes();
    // The record would end at 8 + 4 + 2147483640 = 2147483652, just past the largest signed 32-bit
    // offset, 2147483647.
    const std::int32_t length = 0x7FFFFFF8;
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    test::WriteFileBytes(Path, bytes);
    // The file is stretched to the record's very end, so that the record fits and only the offset
    // limit can refuse it. The uintmax_t keeps the sum from overflowing 32 bits.
    std::filesystem::resize_file(Path, std::uintmax_t{8} + length + 4);

    const auto result = LoadVehicleFile(SystemFileSystem(), Path);
    EXPECT_FALSE(result.Loaded);
    EXPECT_EQ(result.Error, "invalid vehicle file " + Path +
                                ": record 0 at offset 8 ends beyond the 2 GiB that record offsets can address");
}

// Records of the game's length, of the least length and with tails longer
// than a small block, so that a record head straddles a block boundary, a
// tail is read through or sought over, and the file needs many blocks.
TVehicleFileBuilder MixedLengths() {
    TVehicleFileBuilder builder;
    // The tests below rely on there being twelve records, and on just three of them, those of 3000
    // bytes and more, having tails longer than a block of 1300 bytes.
    const std::int32_t lengths[] = {1780, 548, 3000, 1780, 549, 1780, 5000, 548, 1780, 1780, 3500, 1780};
    for (std::size_t i = 0; i < std::size(lengths); ++i) builder.AddCar("car" + std::to_string(i), lengths[i]);
    builder.SetRawName(3, {'t', 'a', 'x', 'i'});
    builder.SetHeaderBytes(0xFFFFFFFF).SetTrailer({1, 2, 3});
    return builder;
}

// 552 is the least block a record head fits in (0 is taken as 552); 559, 560
// and 561 end just before, at and just after the end of the first head; 1784
// is one game record.
constexpr std::size_t SmallBlocks[] = {0, 552, 553, 559, 560, 561, 1000, 1784, 2047, 4096, 65536};

TEST_F(VehicleLoaderTest, EveryBlockSizeLoadsTheSameRecords) {
    const TVehicleFileBuilder builder = MixedLengths();
    const auto bytes = builder.Bytes();
    test::WriteFileBytes(Path, bytes);
    const auto whole = LoadVehicleFile(SystemFileSystem(), Path);
    ASSERT_TRUE(whole.Loaded) << whole.Error;
    EXPECT_EQ(whole.RecordSet.ListTexts[3], "Falconer Yellowcar (taxi)");

    std::vector<std::int32_t> offsets;
    std::vector<TCarRecord> records;
    // The expected records are cut from the bytes themselves and not taken from a load, so an
    // error common to all block sizes would show too.
    for (int i = 0; i < 12; ++i) {
        offsets.push_back(builder.Offset(i));
        TCarRecord& record = records.emplace_back();
        std::copy_n(bytes.begin() + builder.Offset(i), CarRecordSize, record.Bytes.begin());
    }
    for (const std::size_t block : SmallBlocks) {
        const auto result = LoadVehicleFile(SystemFileSystem(), Path, block);
        ASSERT_TRUE(result.Loaded) << "block " << block << ": " << result.Error;
        const auto& set = result.RecordSet;
        EXPECT_EQ(set.RecordCount, 12) << "block " << block;
        EXPECT_EQ(set.FileSize, static_cast<std::int64_t>(bytes.size())) << "block " << block;
        EXPECT_EQ(set.RecordOffsets, offsets) << "block " << block;
        EXPECT_TRUE(set.Records == records) << "block " << block;
        EXPECT_EQ(set.ListTexts, whole.RecordSet.ListTexts) << "block " << block;
    }
}

TEST_F(VehicleLoaderTest, RefusalsInALaterBlockReadAsInTheFirst) {
    auto cars = [](int count, int shortCar = -1) {
        TVehicleFileBuilder builder;
        for (int i = 0; i < count; ++i) builder.AddCar("x", i == shortCar ? 300 : 1780);
        return builder;
    };
    auto truncated = [](const TVehicleFileBuilder& builder, std::size_t drop) {
        auto bytes = builder.Bytes();
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    // Record 11 starts at 8 + 11 * 1784 = 19632. Cutting 1300 bytes leaves it 484, less than a
    // head; cutting one leaves the head whole, so the message can give the length and the file
    // size, 21415.
    const std::int32_t last = cars(12).Offset(11);
    const struct {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        std::string Problem;
    } cases[] = {
        {"last record cut in its head", truncated(cars(12), 1300),
         "record 11 at offset " + std::to_string(last) + " reaches past the end of the file"},
        {"last record cut in its tail", truncated(cars(12), 1),
         "record 11 at offset " + std::to_string(last) + " reaches past the end of the file (length 1780, file size " +
             std::to_string(last + 1783) + ")"},
        {"count one beyond the records", cars(12).SetCount(13).Bytes(),
         "record 12 at offset " + std::to_string(last + 1784) + " reaches past the end of the file"},
        {"short length in a later record", cars(12, 9).Bytes(),
         "record 9 at offset " + std::to_string(cars(12).Offset(9)) + " is too short (length 300, at least 548 needed)"},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(Path, c.Bytes);
        // The three small blocks put the later records into later reads; the default block takes
        // the file in one, and all four must give the same text.
        for (const std::size_t block : {std::size_t{552}, std::size_t{1000}, std::size_t{4096}, LoadBlockSize}) {
            const auto result = LoadVehicleFile(SystemFileSystem(), Path, block);
            EXPECT_FALSE(result.Loaded) << c.What << ", block " << block;
            EXPECT_EQ(result.Error, "invalid vehicle file " + Path + ": " + c.Problem) << c.What << ", block " << block;
            EXPECT_TRUE(result.Reason.empty()) << c.What << ", block " << block;
            EXPECT_TRUE(result.RecordSet.Records.empty()) << c.What << ", block " << block;
        }
    }
}

TEST_F(VehicleLoaderTest, ReadsTheFileInOrderInBlocks) {
    TVehicleFileBuilder builder;
    for (int i = 0; i < 40; ++i) builder.AddCar("x");
    builder.Save(Path);
    test::TFaultyFileSystem files;
    ASSERT_TRUE(LoadVehicleFile(files, Path).Loaded);
    EXPECT_EQ(files.Log, (std::vector<std::string>{"open", "size", "read", "close"})) << "a file within one block";

    // 71,368 bytes in blocks of 8192, each refill keeping less than a record head.
    files.Log.clear();
    ASSERT_TRUE(LoadVehicleFile(files, Path, 8192).Loaded);
    EXPECT_EQ(std::count(files.Log.begin(), files.Log.end(), "seek"), 0);
    // Each refill brings at least 8192 - 552 = 7640 new bytes: 71368 / 7640 is 9 in whole numbers,
    // and one more read covers the remainder, so ten are the most allowed.
    EXPECT_LE(std::count(files.Log.begin(), files.Log.end(), "read"), 71368 / (8192 - 552) + 1);

    // Tails longer than the block are sought over, one seek each; the
    // 1232-byte tails of the game's records are read through.
    MixedLengths().Save(Path);
    files.Log.clear();
    // A tail is what follows the 552-byte head: 3004 - 552 = 2452 is more than 1300 and is sought
    // over, while 1784 - 552 = 1232 is read through.
    ASSERT_TRUE(LoadVehicleFile(files, Path, 1300).Loaded);
    EXPECT_EQ(std::count(files.Log.begin(), files.Log.end(), "seek"), 3) << "the tails of lengths 3000, 5000 and 3500";
}

TEST_F(VehicleLoaderTest, AFailedReadOrSeekNamesTheRecordItWasForWithTheReason) {
    const TVehicleFileBuilder builder = MixedLengths();
    builder.Save(Path);
    test::TFaultyFileSystem files;
    ASSERT_TRUE(LoadVehicleFile(files, Path, 1000).Loaded);
    // A copy of the log of a run without failures, since the runs below use the same files object.
    // They repeat its operations up to the failing one, so a position here tells which operation
    // fails.
    const std::vector<std::string> operations = files.Log;

    // One is added because failAt counts from one. The first read brings the header, so its
    // failure is reported for the count and not for a record.
    const auto firstRead = std::find(operations.begin(), operations.end(), "read") - operations.begin() + 1;
    int lastNamed = -1;
    for (std::size_t failAt = 1; failAt <= operations.size(); ++failAt) {
        const std::string& operation = operations[failAt - 1];
        SCOPED_TRACE("operation " + std::to_string(failAt) + " (" + operation + ") fails");
        files.FailAt = static_cast<int>(failAt);
        // Set back to zero before each load, so that failAt means the same operation as in the
        // copied log.
        files.Operations = 0;
        const auto result = LoadVehicleFile(files, Path, 1000);
        if (operation == "close") {
            EXPECT_TRUE(result.Loaded) << "a file that was read whole loads whatever its close says";
            continue;
        }
        EXPECT_FALSE(result.Loaded);
        EXPECT_TRUE(result.RecordSet.Records.empty());
        EXPECT_EQ(result.Reason, "Input/output error");
        const std::string prefix = "invalid vehicle file " + Path + ": ";
        if (operation == "open") {
            EXPECT_EQ(result.Error, "unable to open file for reading " + Path);
        } else if (operation == "size") {
            EXPECT_EQ(result.Error, prefix + "its size cannot be read");
        } else if (static_cast<std::ptrdiff_t>(failAt) == firstRead) {
            EXPECT_EQ(result.Error, prefix + "the record count cannot be read");
        } else {
            // A record at its true offset, never one before a record named earlier.
            int named = 0;
            while (named < 12 && result.Error != prefix + "record " + std::to_string(named) + " at offset " +
                                                      std::to_string(builder.Offset(named)) + " cannot be read")
                ++named;
            ASSERT_LT(named, 12) << result.Error;
            EXPECT_GE(named, lastNamed) << "a later operation names an earlier record";
            lastNamed = named;
        }
    }
    EXPECT_EQ(lastNamed, 11) << "the last record's head comes in a block of its own";
}

}  // namespace
}  // namespace ombrelux
