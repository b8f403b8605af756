// Writes a small vehicle file to try the editor with: a few full-length
// records under internal names of the car name table, made-up driving values
// and zeros in every byte the editor does not show.
//
//   ombrelux-make-sample <output path>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "data/CarNames.h"
#include "data/CarRecord.h"
#include "data/FieldCatalogue.h"
#include "data/VehicleFormat.h"

namespace {

using namespace ombrelux;

constexpr int SampleCarCount = 8;

struct TBaseValue {
    std::string_view Field;
    float Value;
    bool Scaled;  // grows from car to car; counts and factors stay
};

// A light car of the 1930s; each further car is 10 % heavier, stronger and faster.
constexpr TBaseValue BaseValues[] = {
    {"Weight", 1100, true},          {"HitPoints", 1000, true},      {"TurnRadius", 6.2f, true},
    {"Wheelbase", 2.9f, true},       {"DownForceFront", 120, true},  {"DownForceRear", 150, true},
    {"PushFactor1", 1000, true},     {"PushFactor2", 1200, true},    {"FinalDriveRatio", 3.9f, true},
    {"Gears", 3, false},             {"GearFactor", 1, false},       {"GearSpeedFactor", 32, true},
    {"ShiftDelayTicks", 12, false},  {"MaxPower", 40, true},         {"MaxSpeedKMH", 110.5f, true},
    {"RedLineRPM", 3600, true},      {"MaxRPM", 4000, true},         {"IdleRPM", 550, false},
    {"PowerBandPeakRPM", 2600, true}, {"PowerBandKwhi", 36, true},   {"PowerBandKwlo", 20, true},
    {"PowerBandRPMlo", 1400, true},  {"PowerBandRPMhi", 3200, true}, {"SpeedModifier", 1, false},
};

float SampleValue(const TBaseValue& base, const TValueField& field, int car) {
    if (!base.Scaled) return base.Value + (field.Name == "Gears" ? static_cast<float>(car % 3) : 0.0f);
    const double value = base.Value * (1.0 + 0.1 * car);
    // Integer fields get whole numbers, decimal fields two decimals.
    return static_cast<float>(field.Class == TFieldClass::Integer ? std::round(value) : std::round(value * 100) / 100);
}

std::vector<std::uint8_t> SampleRecord(int car) {
    CarRecord head;
    WriteInt32LE(head.Bytes.data() + RecordLengthOffset, FullRecordLength);
    const std::string_view name = CarNameTable[static_cast<std::size_t>(car)].Internal;
    std::memcpy(head.Bytes.data() + InternalNameOffset, name.data(), std::min<std::size_t>(name.size(), InternalNameSize));
    for (const TValueField& field : ValueFields) {
        const auto base = std::find_if(std::begin(BaseValues), std::end(BaseValues),
                                       [&field](const TBaseValue& value) { return value.Field == field.Name; });
        head.SetFloat(field.RecordOffset, SampleValue(*base, field, car));
    }
    head.SetByte(FlagFields[RWDFlag].RecordOffset, car % 4 != 3 ? 1 : 0);
    head.SetByte(FlagFields[FWDFlag].RecordOffset, car % 4 >= 2 ? 1 : 0);

    std::vector<std::uint8_t> record(FullRecordSize, 0);
    std::copy(head.Bytes.begin(), head.Bytes.end(), record.begin());
    return record;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ombrelux-make-sample <output path>\n");
        return 2;
    }
    std::vector<std::uint8_t> file(FirstRecordOffset, 0);
    WriteInt32LE(file.data() + RecordCountOffset, SampleCarCount);
    for (int car = 0; car < SampleCarCount; ++car) {
        const auto record = SampleRecord(car);
        file.insert(file.end(), record.begin(), record.end());
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
