/*
 * Builds the starting vehicle files for fuzzing, both well-formed ones and ones with a single kind
 * of damage. A builder lays out the records and seed values are written over its pattern bytes;
 * small helpers then falsify the count, cut the file or overwrite a length field. Each result gets
 * harness choices appended that are computed from its position in the list. Inserting a seed in
 * the middle therefore changes the choices of all that come after it.
 */
#include "SeedCorpus.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "data/FieldCatalogue.h"
#include "data/VehicleFormat.h"
#include "VehicleFileHarness.h"
#include "tools/VehicleFileBuilder.h"

namespace ombrelux::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes four bytes, lowest first, over existing ones, so at + 4 must not exceed the size. The
// unsigned parameter carries negative fields too: -4 arrives as FC FF FF FF.
void PutInt32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Body bytes of their own, unlike those of the test files.
constexpr TVehicleFileBuilder::TBodyPattern SeedPattern{13, 41, 5};

// The drive flags' record offsets.
const std::int32_t FwdOffset = FlagFields[FWDFlag].RecordOffset;
const std::int32_t RwdOffset = FlagFields[RWDFlag].RecordOffset;

// Length is the value of the record's length field, which leaves out the four bytes of the field
// itself.
struct TCar {
    std::string Name;
    std::int32_t Length = FullRecordLength;
};

// Values that differ per car and field, and the drive flags, where the record
// is long enough to hold them.
void PutSeedValues(TVehicleFileBuilder& file, int car, std::int32_t length) {
    // The + 4 adds the length field, giving the record's whole size. A shorter record keeps its
    // pattern bytes, as writes at the later offsets could fall outside it.
    if (length + 4 < CarRecordSize) return;
    // Car 0 starts at 1234.7 and car 1 at 1244.7; their second fields are then about 927.5 and
    // 935.0, so a value read from the wrong car or field is noticed.
    float value = 1234.7f + 10.0f * static_cast<float>(car);
    for (int field = 0; field < ValueFieldCount; ++field) {
        file.SetFloat(car, FieldOffsets[static_cast<std::size_t>(field)], value);
        value = value * 0.75f + 1.5f;
    }
    file.SetByte(car, FwdOffset, static_cast<std::uint8_t>(car % 2));
    file.SetByte(car, RwdOffset, 1);
}

TVehicleFileBuilder Builder(const std::vector<TCar>& cars) {
    TVehicleFileBuilder file(SeedPattern);
    for (const TCar& car : cars) PutSeedValues(file, file.AddCar(car.Name, car.Length), car.Length);
    return file;
}

// The count is written as given, even when it disagrees with the number of cars; the damaged seeds
// depend on that.
Bytes Table(const std::vector<TCar>& cars, std::int32_t count, const Bytes& trailer = {}) {
    return Builder(cars).SetCount(count).SetTrailer(trailer).Bytes();
}

Bytes Table(const std::vector<TCar>& cars) { return Table(cars, static_cast<std::int32_t>(cars.size())); }

Bytes Truncated(Bytes bytes, std::size_t size) {
    // The minimum keeps resize from lengthening the file with zeros when `size` is larger.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

Bytes WithInt32(Bytes bytes, std::size_t at, std::int32_t value) {
    PutInt32(bytes, at, static_cast<std::uint32_t>(value));
    return bytes;
}

const std::vector<TCar> ThreeCars = {{"fordtco"}, {"taxi"}, {"Blackdragon"}};

}  // namespace

std::vector<TSeed> VehicleSeedCorpus() {
    std::vector<TSeed> seeds;
    // Each file with choices of its own, so that the seeds between them save
    // and copy at different records and rows, with every pair of flag toggles.
    const auto add = [&](std::string name, Bytes bytes) {
        // Taken before the push, so the first seed has n = 0. For n = 3 the choices are record 3,
        // row 15, no toggles and a copy from 4 to 9; the harness reduces them to what the file
        // holds. The tests n % 2 and n % 4 run through all four toggle pairs in every four seeds.
        const auto n = static_cast<std::uint8_t>(seeds.size());
        const TVehicleChoices choices{n, static_cast<std::uint8_t>(5 * n), n % 2 == 0, n % 4 < 2,
                                      static_cast<std::uint8_t>(n + 1), static_cast<std::uint8_t>(3 * n)};
        seeds.push_back({std::move(name), VehicleHarnessInput(std::move(bytes), choices)});
    };

    add("valid-three-cars", Table(ThreeCars));
    add("valid-one-car", Table({{"miller"}}));
    // Unequal lengths make each offset depend on the records before it, so a reader that assumes a
    // fixed stride fails.
    add("valid-mixed-lengths", Table({{"fordtco", 1790}, {"taxi", MinRecordLength}, {"miller", 2000}, {"Flamer"}}));
    add("valid-trailer-after-the-table", Table(ThreeCars, 3, Bytes(300, 0xEE)));
    add("valid-empty-table", Table({}));
    add("valid-empty-table-with-trailer", Table({}, 0, Bytes(1784, 0x11)));
    add("valid-same-name-twice", Table({{"taxi"}, {"taxi"}}));

    {
        // 32 name bytes without a NUL, and bytes of the upper half of the code page.
        TVehicleFileBuilder file = Builder({{"fordtco"}, {"taxi"}});
        file.SetRawName(0, Bytes(InternalNameSize, 'N'));
        file.SetRawName(1, {0xC8, 0x8A, 0xE9, 0x9E, 0xFF, 0x81, 0x00});
        add("valid-names-without-nul-and-high-bytes", file.Bytes());
    }
    {
        // Flag bytes other than 0 and 1, and values that are not plain numbers.
        TVehicleFileBuilder file = Builder(ThreeCars);
        // These bytes reach the harness's case where an untouched form still counts as changed.
        file.SetByte(0, FwdOffset, 2);
        file.SetByte(0, RwdOffset, 255);
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                             -0.0f, 3e9f, -3e9f, 1e-5f, 12345678.0f, std::numeric_limits<float>::max(),
                             -5.5f, 0.99f};
        // Overwrites only the first twelve fields of car 0; the others keep their seed values.
        for (std::size_t i = 0; i < std::size(odd); ++i) file.SetFloat(0, FieldOffsets[i], odd[i]);
        file.SetFloat(1, FieldOffsets[0], std::bit_cast<float>(0x7FC0'0001u));  // NaN payload
        add("valid-odd-values-and-flags", file.Bytes());
    }

    add("empty-file", {});
    add("header-cut-short", Truncated(Table(ThreeCars), 6));
    add("header-only-with-count", Truncated(Table(ThreeCars), FirstRecordOffset));
    add("truncated-inside-the-first-552-bytes", Truncated(Table(ThreeCars), FirstRecordOffset + 300));
    add("truncated-last-record", Truncated(Table(ThreeCars), Table(ThreeCars).size() - 1));
    add("count-beyond-the-records", Table(ThreeCars, 4));
    add("count-oversized", Table(ThreeCars, std::numeric_limits<std::int32_t>::max()));
    add("count-negative", Table(ThreeCars, -1));
    add("count-most-negative", Table(ThreeCars, std::numeric_limits<std::int32_t>::min()));
    // This count passes a plain test of count * CarRecordSize against the file size, yet following
    // the lengths yields just three records.
    add("count-of-records-of-552-bytes", Table(ThreeCars, static_cast<std::int32_t>((3 * FullRecordSize) / CarRecordSize)));
    // Length fields that do not fit the bytes behind them.
    const std::size_t second = FirstRecordOffset + FullRecordSize;
    add("length-oversized", WithInt32(Table(ThreeCars), second, std::numeric_limits<std::int32_t>::max()));
    // With the 4 bytes of the field added, -4 gives a step of zero, so a reader without a minimum
    // length would stay on the same record.
    add("length-negative", WithInt32(Table(ThreeCars), second, -4));
    add("length-most-negative", WithInt32(Table(ThreeCars), FirstRecordOffset, std::numeric_limits<std::int32_t>::min()));
    add("length-zero", WithInt32(Table(ThreeCars), FirstRecordOffset, 0));
    // Hits the last record, which then claims to end one byte past the file.
    add("length-beyond-the-end", WithInt32(Table(ThreeCars), second + FullRecordSize, FullRecordLength + 1));
    // The builder is given the short length itself, so the records behind it still line up and
    // only the minimum length is broken.
    add("length-below-552-bytes", Table({{"fordtco"}, {"taxi", MinRecordLength - 1}, {"miller"}}));
    return seeds;
}

}  // namespace ombrelux::fuzz
