/*
 * Builds vehicle tables byte by byte and returns them as named seeds, some meant as valid and some
 * deliberately damaged. Record makes the bytes of one car, Table joins a header, the records and
 * an optional trailer, and Truncated and WithInt32 damage a finished table. Nothing is random:
 * each byte follows from the car, its index and the position, so every run gives the same corpus.
 */
#include "SeedCorpus.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "data/VehicleFormat.h"

namespace ombrelux::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first whatever the byte order of the host: 0x00010203 becomes 03 02 01 00.
// The buffer must already reach at + 4.
void PutInt32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutFloat(Bytes& bytes, std::size_t at, float value) { PutInt32(bytes, at, std::bit_cast<std::uint32_t>(value)); }

// Record offsets of the 24 values, and the drive flags.
constexpr std::int32_t ValueOffsets[] = {44,  48,  52,  56,  60,  64,  68,  72,  76,  80,  84,  88,
                                         96,  108, 112, 116, 120, 124, 128, 136, 160, 172, 340, 344};
// Like ValueOffsets, counted from the start of the record, its four-byte length field included.
constexpr std::int32_t FwdOffset = 428;
constexpr std::int32_t RwdOffset = 547;

struct TCar {
    std::string Name;
    // The number put into the length field. It leaves out the field's own four bytes, so a record
    // takes Length + 4 bytes.
    std::int32_t Length = FullRecordLength;
};

// One record: length field, NUL-padded name, body bytes that differ per car
// and position, plausible values and flags where the record is long enough.
Bytes Record(const TCar& car, int index) {
    // A negative length is taken as 0 here, so the cast cannot wrap to a huge size; the length
    // field below still gets the negative number.
    Bytes bytes(static_cast<std::size_t>(std::max(car.Length, 0)) + 4);
    // For position 20 of car 1 this gives 20 * 13 + 41 + 5 = 306, kept as 50.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 13 + static_cast<std::size_t>(index) * 41 + 5) & 0xFF);
    PutInt32(bytes, 0, static_cast<std::uint32_t>(car.Length));
    // A record too short for the name field stays filler behind its length, and one too short for
    // the values stops after the name further down; the fixed offsets would otherwise write past
    // the end of the buffer.
    if (bytes.size() < static_cast<std::size_t>(RecordBodyOffset)) return bytes;
    // Cleared first so that NULs and not filler follow a short name. A name longer than
    // InternalNameSize is cut.
    std::fill(bytes.begin() + InternalNameOffset, bytes.begin() + RecordBodyOffset, 0);
    std::memcpy(bytes.data() + InternalNameOffset, car.Name.data(),
                std::min<std::size_t>(car.Name.size(), InternalNameSize));
    if (bytes.size() < static_cast<std::size_t>(CarRecordSize)) return bytes;
    // Car 0 gets 1234.7, then 1234.7 * 0.75 + 1.5 = 927.525, then about 697.14, falling toward 6,
    // so that its fields hold different numbers.
    float value = 1234.7f + 10.0f * static_cast<float>(index);
    for (const std::int32_t offset : ValueOffsets) {
        PutFloat(bytes, static_cast<std::size_t>(offset), value);
        value = value * 0.75f + 1.5f;
    }
    bytes[FwdOffset] = static_cast<std::uint8_t>(index % 2);
    bytes[RwdOffset] = 1;
    return bytes;
}

// The count is written as given and need not match the cars, which is how the seeds with a wrong
// count are made. Header bytes that are not set stay zero.
Bytes Table(const std::vector<TCar>& cars, std::int32_t count, const Bytes& trailer = {}) {
    Bytes bytes(FirstRecordOffset);
    PutInt32(bytes, 0, 0x0001'0203u);
    PutInt32(bytes, RecordCountOffset, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const Bytes record = Record(cars[i], static_cast<int>(i));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

Bytes Table(const std::vector<TCar>& cars) { return Table(cars, static_cast<std::int32_t>(cars.size())); }

// Only ever cuts: a bare resize to a larger size would append zeros.
Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

Bytes WithInt32(Bytes bytes, std::size_t at, std::int32_t value) {
    PutInt32(bytes, at, static_cast<std::uint32_t>(value));
    return bytes;
}

const std::vector<TCar> ThreeCars = {{"fordtco"}, {"taxi"}, {"Blackdragon"}};

}  // namespace

std::vector<TSeed> SeedCorpus() {
    std::vector<TSeed> seeds;
    const auto add = [&](std::string name, Bytes bytes) { seeds.push_back({std::move(name), std::move(bytes)}); };

    add("valid-three-cars", Table(ThreeCars));
    add("valid-one-car", Table({{"miller"}}));
    // Every record states its own length, Flamer the default one, so a reader finds the next
    // record only by stepping over the length of the one before.
    add("valid-mixed-lengths", Table({{"fordtco", 1790}, {"taxi", MinRecordLength}, {"miller", 2000}, {"Flamer"}}));
    add("valid-trailer-after-the-table", Table(ThreeCars, 3, Bytes(300, 0xEE)));
    add("valid-empty-table", Table({}));
    add("valid-empty-table-with-trailer", Table({}, 0, Bytes(1784, 0x11)));
    add("valid-same-name-twice", Table({{"taxi"}, {"taxi"}}));

    {
        // 32 name bytes without a NUL, and bytes of the upper half of the code page.
        Bytes bytes = Table({{"fordtco"}, {"taxi"}});
        std::fill_n(bytes.begin() + FirstRecordOffset + InternalNameOffset, InternalNameSize, 'N');
        // Right only because the first car has the default length.
        const std::size_t second = FirstRecordOffset + FullRecordSize;
        const std::uint8_t highName[] = {0xC8, 0x8A, 0xE9, 0x9E, 0xFF, 0x81, 0x00};
        // The seven bytes cover all of "taxi" and the zeros of Record follow them, so nothing of
        // the old name is left.
        std::copy(std::begin(highName), std::end(highName), bytes.begin() + second + InternalNameOffset);
        add("valid-names-without-nul-and-high-bytes", std::move(bytes));
    }
    {
        // Flag bytes other than 0 and 1, and values that are not plain numbers.
        Bytes bytes = Table(ThreeCars);
        const std::size_t first = FirstRecordOffset;
        bytes[first + FwdOffset] = 2;
        bytes[first + RwdOffset] = 255;
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                             -0.0f, 3e9f, -3e9f, 1e-5f, 12345678.0f, std::numeric_limits<float>::max(),
                             -5.5f, 0.99f};
        // The twelve numbers go to the first twelve offsets, 44 to 88, of the first car; its other
        // twelve values stay plausible.
        for (std::size_t i = 0; i < std::size(odd); ++i)
            PutFloat(bytes, first + static_cast<std::size_t>(ValueOffsets[i]), odd[i]);
        // Written as an integer to fix the exact bits, which quiet_NaN() leaves to the
        // implementation.
        PutInt32(bytes, first + FullRecordSize + static_cast<std::size_t>(ValueOffsets[0]), 0x7FC0'0001u);  // NaN payload
        add("valid-odd-values-and-flags", std::move(bytes));
    }

    add("empty-file", {});
    add("header-cut-short", Truncated(Table(ThreeCars), 6));
    add("header-only-with-count", Truncated(Table(ThreeCars), FirstRecordOffset));
    add("truncated-inside-the-first-552-bytes", Truncated(Table(ThreeCars), FirstRecordOffset + 300));
    // Only the very last byte is missing, the smallest possible cut.
    add("truncated-last-record", Truncated(Table(ThreeCars), Table(ThreeCars).size() - 1));
    add("count-beyond-the-records", Table(ThreeCars, 4));
    add("count-oversized", Table(ThreeCars, std::numeric_limits<std::int32_t>::max()));
    add("count-negative", Table(ThreeCars, -1));
    add("count-most-negative", Table(ThreeCars, std::numeric_limits<std::int32_t>::min()));
    // As many records of the minimum size as fit into the bytes of three full ones. A check of the
    // count against the file size alone would accept it, although only three records are there.
    add("count-of-records-of-552-bytes", Table(ThreeCars, static_cast<std::int32_t>((3 * FullRecordSize) / CarRecordSize)));
    // Length fields that do not fit the bytes behind them.
    const std::size_t second = FirstRecordOffset + FullRecordSize;
    add("length-oversized", WithInt32(Table(ThreeCars), second, std::numeric_limits<std::int32_t>::max()));
    // Together with the four bytes of the field itself this makes a step of 0, on which an
    // unchecked walk over the records would never advance.
    add("length-negative", WithInt32(Table(ThreeCars), second, -4));
    add("length-most-negative", WithInt32(Table(ThreeCars), FirstRecordOffset, std::numeric_limits<std::int32_t>::min()));
    add("length-zero", WithInt32(Table(ThreeCars), FirstRecordOffset, 0));
    // The third and last record claims one byte more than the file holds.
    add("length-beyond-the-end", WithInt32(Table(ThreeCars), second + FullRecordSize, FullRecordLength + 1));
    // Here the record itself is one byte shorter too, so miller still starts where the length says
    // and only the minimum is violated.
    add("length-below-552-bytes", Table({{"fordtco"}, {"taxi", MinRecordLength - 1}, {"miller"}}));
    return seeds;
}

}  // namespace ombrelux::fuzz
