#pragma once

#include <cstdint>

namespace ombrelux {

// Framing of the vehicle file: 4 header bytes that are never interpreted, the
// 32-bit record count, then the records back to back. Each record starts with
// its 32-bit length L (the bytes that follow the length field), so the next
// record starts L + 4 bytes later. All numbers are little-endian.
inline constexpr std::int32_t RecordCountOffset = 4;
inline constexpr std::int32_t FirstRecordOffset = 8;

// Record offsets count from the first byte of the record's length field.
inline constexpr std::int32_t RecordLengthOffset = 0;
inline constexpr std::int32_t InternalNameOffset = 4;
inline constexpr std::int32_t InternalNameSize = 32;

// The part of a record held in memory; the loader needs L >= 548 for it.
inline constexpr std::int32_t CarRecordSize = 552;
inline constexpr std::int32_t MinRecordLength = CarRecordSize - 4;

// The body (everything behind the length field and the name) of the
// 1784-byte records the game writes; the body copy moves exactly this range.
inline constexpr std::int32_t RecordBodyOffset = 36;
inline constexpr std::int32_t RecordBodySize = 1748;
inline constexpr std::int32_t FullRecordSize = RecordBodyOffset + RecordBodySize;  // 1784
inline constexpr std::int32_t FullRecordLength = FullRecordSize - 4;               // 1780

}  // namespace ombrelux
