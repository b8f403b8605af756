#include "tune/TuneExport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/CarNames.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux {
namespace {

using test::TVehicleFileBuilder;
using TTuneWriter = std::string (*)(const TTuneDocument&);

// The widest whole number that JSON writes as an integer: 20 characters.
const float WidestInteger = -std::nextafter(9.0e18f, 0.0f);

void SetEveryField(TVehicleFileBuilder& builder, int car, float value) {
    for (int field = 0; field < ValueFieldCount; ++field) builder.SetFloat(car, FieldRecordOffset(field), value);
    for (const int field : {RWDField, FWDField}) builder.SetByte(car, FieldRecordOffset(field), 255);
}

std::vector<int> FirstCars(int count) {
    std::vector<int> indices;
    for (int index = 0; index < count; ++index) indices.push_back(index);
    return indices;
}

// Cars whose every name byte JSON writes as 6 (\u0001, \u007f, \u0081), in
// the name and in the list text alike, and every value the widest integer:
// their JSON export is as large as a tune of that many cars can be. With no
// car, the CSV header is the larger text.
TEST(LargestTuneSizeTest, IsReachedByTheJsonOfCarsOfEscapedNamesAndWideValues) {
    test::TTempDir dir;
    const std::string path = dir.File("cars.bin");
    TVehicleFileBuilder builder;
    for (const char byte : {'\x01', '\x7f', '\x81'})
        SetEveryField(builder, builder.AddCar(std::string(32, byte)), WidestInteger);
    builder.Save(path);
    const TVehicleSession session(path, false, SystemFileSystem());
    EXPECT_EQ(TuneCsvText(ExportTune(session, {})).size(), LargestTuneSize(0));
    for (const int count : {1, 2, 3})
        EXPECT_EQ(TuneJsonText(ExportTune(session, FirstCars(count))).size(), LargestTuneSize(count)) << count;
    EXPECT_EQ(LargestTuneSize(3000000) - LargestTuneSize(2999999), LargestTuneSize(2) - LargestTuneSize(1));
}

// No name makes a larger tune: a car named by any byte 32 times over, or by
// a name of the car table (whose list text is longer), each car exported
// alone from a file, every value the widest integer.
TEST(LargestTuneSizeTest, NoNameExportsLarger) {
    test::TTempDir dir;
    const std::string path = dir.File("cars.bin");
    TVehicleFileBuilder builder;
    for (int byte = 1; byte < 256; ++byte) builder.AddCar(std::string(32, static_cast<char>(byte)));
    for (const TCarName& car : CarNameTable) builder.AddCar(car.Internal);
    for (int car = 0; car < 255 + static_cast<int>(CarNameTable.size()); ++car)
        SetEveryField(builder, car, WidestInteger);
    builder.Save(path);
    const TVehicleSession session(path, false, SystemFileSystem());
    for (int car = 0; car < session.Editor.RecordCount(); ++car)
        for (const TTuneWriter write : {TuneJsonText, TuneCsvText})
            EXPECT_LE(write(ExportTune(session, {car})).size(), LargestTuneSize(1)) << "car " << car;
}

// No value makes a larger tune: a car of the widest name of each format
// (written 6 bytes a byte in JSON, 3 in CSV) with every value the same,
// for values spread over all bits, signs and exponents, and those at the
// edges of each way a value is written.
TEST(LargestTuneSizeTest, NoValueExportsLarger) {
    std::vector<float> values = {0.0f, -0.0f, WidestInteger, std::nextafter(WidestInteger, 0.0f),
                                 -std::nextafter(WidestInteger, 0.0f), -1.0e-4f, -9.9999999e-5f,
                                 std::bit_cast<float>(0x80000001u), std::bit_cast<float>(0xff7fffffu),
                                 std::bit_cast<float>(0xff800000u), std::bit_cast<float>(0xffffffffu)};
    for (std::uint32_t i = 0; i < 1024; ++i) values.push_back(std::bit_cast<float>(i * 0x9E3779B9u));
    const struct {
        TTuneWriter Write;
        char NameByte;
    } formats[] = {{TuneJsonText, '\x01'}, {TuneCsvText, '\x80'}};
    for (const auto& format : formats) {
        const std::string name = Windows1250ToUtf8(std::string(32, format.NameByte));
        for (const float value : values) {
            TTuneCar car;
            car.Name = name;
            car.Text = name;
            car.Values.fill(value);
            car.Flags.fill(std::uint8_t{255});
            TTuneDocument document;
            document.AddCar(car);
            EXPECT_LE(format.Write(document).size(), LargestTuneSize(1))
                << std::hex << std::bit_cast<std::uint32_t>(value);
        }
    }
}

}  // namespace
}  // namespace ombrelux
