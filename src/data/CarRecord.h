#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "data/VehicleFormat.h"

namespace ombrelux {

// The first 552 bytes of one record, verbatim; offsets are record offsets.
struct TCarRecord {
    std::array<std::uint8_t, CarRecordSize> Bytes;

    // All zeros.
    TCarRecord() : Bytes{} {}
    // The record whose CarRecordSize bytes are at `bytes`: copied once, into
    // the record's own place (a vector's emplace_back), never zeroed first.
    explicit TCarRecord(const std::uint8_t* bytes) { std::memcpy(Bytes.data(), bytes, Bytes.size()); }

    std::int32_t RecordLength() const;
    // The name's bytes up to its first NUL, or all 32 when it has none.
    std::string InternalName() const;
    float FloatAt(std::int32_t offset) const;
    std::uint8_t ByteAt(std::int32_t offset) const;
    void SetFloat(std::int32_t offset, float value);
    void SetByte(std::int32_t offset, std::uint8_t value);

    friend bool operator==(const TCarRecord&, const TCarRecord&) = default;
};

// Little-endian helpers shared by the loader and the writers.
std::int32_t ReadInt32LE(const std::uint8_t* bytes);
void WriteInt32LE(std::uint8_t* bytes, std::int32_t value);
std::array<std::uint8_t, 4> Float32Bytes(float value);
float Float32FromBytes(const std::uint8_t* bytes);

}  // namespace ombrelux
