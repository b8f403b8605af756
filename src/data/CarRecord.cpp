/*
 * Reads and writes numbers inside a record's raw bytes, least significant byte first whatever the
 * machine's own order. Floats go through the same two integer helpers as their bit patterns, so
 * the byte order is settled in one place. The accessors check no offset: the caller must keep the
 * whole value inside the record.
 */
#include "data/CarRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ombrelux {

std::int32_t ReadInt32LE(const std::uint8_t* bytes) {
    // Each byte is widened to unsigned before its shift, so a high top byte never shifts into a
    // sign bit. The bytes 28 02 00 00 in hex give 0x228, which is 552.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}

void WriteInt32LE(std::uint8_t* bytes, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::array<std::uint8_t, 4> Float32Bytes(float value) {
    std::array<std::uint8_t, 4> bytes{};
    WriteInt32LE(bytes.data(), std::bit_cast<std::int32_t>(value));
    return bytes;
}

float Float32FromBytes(const std::uint8_t* bytes) { return std::bit_cast<float>(ReadInt32LE(bytes)); }

std::int32_t TCarRecord::RecordLength() const { return ReadInt32LE(Bytes.data() + RecordLengthOffset); }

// Without a NUL, find returns the end of the range, and the length is then the full field.
std::string TCarRecord::InternalName() const {
    const auto* first = Bytes.data() + InternalNameOffset;
    const auto* last = std::find(first, first + InternalNameSize, std::uint8_t{0});
    return {reinterpret_cast<const char*>(first), static_cast<std::size_t>(last - first)};
}

float TCarRecord::FloatAt(std::int32_t offset) const { return Float32FromBytes(Bytes.data() + offset); }

std::uint8_t TCarRecord::ByteAt(std::int32_t offset) const { return Bytes[static_cast<std::size_t>(offset)]; }

void TCarRecord::SetFloat(std::int32_t offset, float value) {
    const auto bytes = Float32Bytes(value);
    std::memcpy(Bytes.data() + offset, bytes.data(), bytes.size());
}

void TCarRecord::SetByte(std::int32_t offset, std::uint8_t value) { Bytes[static_cast<std::size_t>(offset)] = value; }

}  // namespace ombrelux
