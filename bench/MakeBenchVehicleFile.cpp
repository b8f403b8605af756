// Writes a vehicle file for the benchmarks: full-length records under
// distinct made-up internal names ("bench000000", "bench000001", ...), whole
// synthetic values and zeros in every byte the editor does not show. Variant
// 1 holds the same cars with every value and both drive flags changed, so
// that a tune exported from variant 0 changes all 26 fields of every car
// when it is imported into variant 1.
//
//   ombrelux-bench-file <cars> <variant: 0 or 1> <output path>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/FieldCatalogue.h"
#include "data/VehicleFormat.h"
#include "tools/VehicleFileBuilder.h"

namespace {

using namespace ombrelux;

// Far more cars than a benchmark needs, and every offset still fits the format's 32 bits.
constexpr int MaxCars = 1'000'000;

// Car `car` as the only record of a builder: the file is written one record at
// a time, never held whole.
TVehicleFileBuilder BenchCar(int car, int variant) {
    TVehicleFileBuilder record(TVehicleFileBuilder::Zeros);
    char name[InternalNameSize + 1]{};
    std::snprintf(name, sizeof name, "bench%06d", car);
    record.AddCar(name, FullRecordLength);
    for (int field = 0; field < ValueFieldCount; ++field)
        record.SetFloat(0, ValueFields[static_cast<std::size_t>(field)].RecordOffset,
                        static_cast<float>(10 * (field + 1) + car % 50) + 0.5f * static_cast<float>(variant));
    record.SetFloat(0, ValueFields[0].RecordOffset, static_cast<float>(1000 + car % 500 + 250 * variant));
    record.SetByte(0, FlagFields[RWDFlag].RecordOffset, static_cast<std::uint8_t>(1 - variant));
    record.SetByte(0, FlagFields[FWDFlag].RecordOffset, static_cast<std::uint8_t>((car + variant) % 2));
    return record;
}

bool ReadInt(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

int main(int argc, char* argv[]) {
    int cars = 0;
    int variant = 0;
    if (argc != 4 || !ReadInt(argv[1], 0, MaxCars, cars) || !ReadInt(argv[2], 0, 1, variant)) {
        std::fprintf(stderr, "usage: ombrelux-bench-file <cars, 0 to %d> <variant: 0 or 1> <output path>\n", MaxCars);
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    const auto write = [&out](const std::vector<std::uint8_t>& bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write(TVehicleFileBuilder(TVehicleFileBuilder::Zeros).SetHeaderBytes(0).SetCount(cars).HeaderBytes());
    for (int car = 0; car < cars; ++car) write(BenchCar(car, variant).RecordBytes(0));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
