#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrelux::test {

// Builds synthetic vehicle files: a header, the record count and records of
// any length, every body byte set to a pattern that differs per record and
// position so that a misplaced byte shows.
class TVehicleFileBuilder {
public:
    // Adds a record named `name` (NUL-padded, or exactly 32 bytes without NUL)
    // whose length field holds `length`; returns its index. The values get
    // plausible numbers and both drive flags are set from `rwd` and `fwd`.
    int AddCar(const std::string& name, std::int32_t length = 1780);

    TVehicleFileBuilder& SetFloat(int car, std::int32_t recordOffset, float value);
    TVehicleFileBuilder& SetByte(int car, std::int32_t recordOffset, std::uint8_t value);
    TVehicleFileBuilder& SetRawName(int car, const std::vector<std::uint8_t>& nameBytes);  // up to 32
    // Writes `count` into the header instead of the number of records.
    TVehicleFileBuilder& SetCount(std::int32_t count);
    TVehicleFileBuilder& SetHeaderBytes(std::uint32_t headerBytes);
    TVehicleFileBuilder& SetTrailer(std::vector<std::uint8_t> bytes);  // after the last record

    // File offset of record `car`'s length field.
    std::int32_t Offset(int car) const;
    std::vector<std::uint8_t> Bytes() const;
    void Save(const std::string& path) const;

private:
    struct Car {
        std::int32_t Length;
        std::vector<std::uint8_t> Bytes;  // Length + 4 bytes
    };
    std::vector<Car> Cars;
    std::optional<std::int32_t> Count;
    std::uint32_t Header = 0x0001'0203u;
    std::vector<std::uint8_t> Trailer;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> LittleEndianFloat(float value);

}  // namespace ombrelux::test
