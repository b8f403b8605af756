// Writes a small vehicle file to try the editor with: a few full-length
// records under internal names of the car name table, made-up driving values
// and zeros in every byte the editor does not show.
//
//   ombrelux-make-sample [--count N] OUTPUT

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "data/CarNames.h"
#include "data/FieldCatalogue.h"
#include "data/VehicleFormat.h"
#include "tools/VehicleFileBuilder.h"

namespace {

using namespace ombrelux;

// samples/cars.bin holds this many cars.
constexpr int SampleCarCount = 8;
// Each car takes the next name of the table.
constexpr int MaxCarCount = static_cast<int>(CarNameTable.size());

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

// A full-length record of zeros but for its name, the values and the drive flags.
void AddSampleCar(TVehicleFileBuilder& file, int car) {
    const int index = file.AddCar(std::string(CarNameTable[static_cast<std::size_t>(car)].Internal), FullRecordLength);
    for (const TValueField& field : ValueFields) {
        const auto base = std::find_if(std::begin(BaseValues), std::end(BaseValues),
                                       [&field](const TBaseValue& value) { return value.Field == field.Name; });
        file.SetFloat(index, field.RecordOffset, SampleValue(*base, field, car));
    }
    file.SetByte(index, FlagFields[RWDFlag].RecordOffset, car % 4 != 3 ? 1 : 0);
    file.SetByte(index, FlagFields[FWDFlag].RecordOffset, car % 4 >= 2 ? 1 : 0);
}

}  // namespace

int main(int argc, char* argv[]) {
    CLI::App app{"Writes a vehicle file of synthetic cars under the game's internal car names, "
                 "as samples/cars.bin holds them.",
                 "ombrelux-make-sample"};
    // A rooted path is a file name on Windows too.
    app.allow_windows_style_options(false);
    std::string output;
    int count = SampleCarCount;
    app.add_option("OUTPUT", output, "the vehicle file to write (an existing file is overwritten)")->required();
    app.add_option("-n,--count", count, "how many cars to write, each under the next name of the car name table")
        ->capture_default_str()
        ->check(CLI::Range(0, MaxCarCount));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help prints the usage; any other is a wrong command line.
        app.exit(error);
        std::cout.flush();
        return error.get_exit_code() == 0 && std::cout ? 0 : 2;
    }

    TVehicleFileBuilder file(TVehicleFileBuilder::Zeros);
    file.SetHeaderBytes(0);
    for (int car = 0; car < count; ++car) AddSampleCar(file, car);
    try {
        file.Save(output);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
