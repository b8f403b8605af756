/*
 * Assembles a vehicle file in memory and can write it to disk. AddCar gives each record its own
 * byte vector, the setters patch those bytes in place, and the header is worked out only when it
 * is asked for. Bytes joins header, records and trailer in that order, and Save writes the result.
 * Cars must be added before they are patched, since the setters address them by the index AddCar
 * returned.
 */
#include "tools/VehicleFileBuilder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "data/VehicleFormat.h"

namespace ombrelux {

namespace {

// Stores the value lowest byte first, whatever the host's byte order: 0x00010203 becomes 03 02 01
// 00. The caller must make sure that four bytes exist from `at` on.
void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Plausible values at the value offsets of a record, varied per car.
void PutPlausibleValues(std::vector<std::uint8_t>& bytes, int car) {
    // Repeats every eight cars: car 0 gets 1.0, car 7 gets 1.875 and car 8 gets 1.0 again.
    const float scale = 1.0f + 0.125f * static_cast<float>(car % 8);
    const struct {
        std::int32_t Offset;
        float Value;
    } values[] = {
        {44, 1234.7f}, {48, 120.5f}, {52, 35.25f}, {56, 3800}, {60, 4200},  {64, 600},
        {68, 45},      {72, 40},     {76, 22},     {80, 1500}, {84, 3500},  {88, 900},
        {96, 1.35f},   {108, 150},   {112, 180},   {116, 2800}, {120, 3},   {124, 12},
        {128, 1},      {136, 3.7f},  {160, 4.11f}, {172, 6.5f}, {340, 1100}, {344, 1300},
    };
    for (const auto& v : values) PutInt32(bytes, v.Offset, std::bit_cast<std::uint32_t>(v.Value * scale));
    bytes[547] = 1;
    bytes[428] = static_cast<std::uint8_t>(car % 2);
}

}  // namespace

TVehicleFileBuilder::TVehicleFileBuilder(TBodyPattern pattern) : Pattern(pattern) {}

int TVehicleFileBuilder::AddCar(const std::string& name, std::int32_t length) {
    const int index = static_cast<int>(Cars.size());
    // A negative length still yields the four bytes of the length field, which then holds the
    // negative number unchanged. The default 1780 yields 1784 bytes.
    Car car{length, std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(length, 0)) + 4)};
    // The pattern goes in first because the length, name and plausible values overwrite parts of
    // it. With Shifting, byte 2 of record 1 is 2 * 7 + 31 + 3 = 48.
    for (std::size_t i = 0; i < car.Bytes.size(); ++i)
        car.Bytes[i] = static_cast<std::uint8_t>(
            (i * Pattern.PositionStep + static_cast<std::size_t>(index) * Pattern.RecordStep + Pattern.Start) & 0xFF);
    PutInt32(car.Bytes, RecordLengthOffset, static_cast<std::uint32_t>(length));
    // A record too short to hold the whole name area keeps the pattern there and its name is
    // dropped.
    if (car.Bytes.size() >= static_cast<std::size_t>(RecordBodyOffset)) {
        std::fill(car.Bytes.begin() + InternalNameOffset, car.Bytes.begin() + RecordBodyOffset, 0);
        std::memcpy(car.Bytes.data() + InternalNameOffset, name.data(),
                    std::min<std::size_t>(name.size(), InternalNameSize));
    }
    if (car.Bytes.size() >= static_cast<std::size_t>(CarRecordSize)) PutPlausibleValues(car.Bytes, index);
    Cars.push_back(std::move(car));
    return index;
}

TVehicleFileBuilder& TVehicleFileBuilder::SetFloat(int car, std::int32_t recordOffset, float value) {
    PutInt32(Cars.at(car).Bytes, static_cast<std::size_t>(recordOffset), std::bit_cast<std::uint32_t>(value));
    return *this;
}

TVehicleFileBuilder& TVehicleFileBuilder::SetByte(int car, std::int32_t recordOffset, std::uint8_t value) {
    Cars.at(car).Bytes.at(static_cast<std::size_t>(recordOffset)) = value;
    return *this;
}

TVehicleFileBuilder& TVehicleFileBuilder::SetRawName(int car, const std::vector<std::uint8_t>& nameBytes) {
    auto& bytes = Cars.at(car).Bytes;
    // Clearing first keeps the tail of a longer earlier name from showing behind a shorter new
    // one.
    std::fill(bytes.begin() + InternalNameOffset, bytes.begin() + RecordBodyOffset, 0);
    std::copy_n(nameBytes.begin(), std::min<std::size_t>(nameBytes.size(), InternalNameSize),
                bytes.begin() + InternalNameOffset);
    return *this;
}

// The given count stays in force even when more cars are added later.
TVehicleFileBuilder& TVehicleFileBuilder::SetCount(std::int32_t count) {
    Count = count;
    return *this;
}

TVehicleFileBuilder& TVehicleFileBuilder::SetHeaderBytes(std::uint32_t headerBytes) {
    Header = headerBytes;
    return *this;
}

TVehicleFileBuilder& TVehicleFileBuilder::SetTrailer(std::vector<std::uint8_t> bytes) {
    Trailer = std::move(bytes);
    return *this;
}

// Sums the sizes of the records before `car`, so passing the number of cars gives the offset where
// the trailer starts.
std::int32_t TVehicleFileBuilder::Offset(int car) const {
    std::int64_t offset = FirstRecordOffset;
    for (int i = 0; i < car; ++i) offset += static_cast<std::int64_t>(Cars.at(i).Bytes.size());
    return static_cast<std::int32_t>(offset);
}

std::vector<std::uint8_t> TVehicleFileBuilder::HeaderBytes() const {
    std::vector<std::uint8_t> bytes(FirstRecordOffset);
    PutInt32(bytes, 0, Header);
    PutInt32(bytes, RecordCountOffset,
             static_cast<std::uint32_t>(Count.value_or(static_cast<std::int32_t>(Cars.size()))));
    return bytes;
}

const std::vector<std::uint8_t>& TVehicleFileBuilder::RecordBytes(int car) const { return Cars.at(car).Bytes; }

std::vector<std::uint8_t> TVehicleFileBuilder::Bytes() const {
    std::vector<std::uint8_t> bytes = HeaderBytes();
    for (const auto& car : Cars) bytes.insert(bytes.end(), car.Bytes.begin(), car.Bytes.end());
    bytes.insert(bytes.end(), Trailer.begin(), Trailer.end());
    return bytes;
}

void TVehicleFileBuilder::Save(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = Bytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered data, so the check after it also catches a write that fails only
    // then, as well as a failed open.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace ombrelux
