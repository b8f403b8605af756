#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrelux {

// Builds synthetic vehicle files: a header, the record count and records of
// any length. Shared by the tests, the fuzz seeds, the sample file and the
// benchmark files; the program itself never makes a vehicle file.
class TVehicleFileBuilder {
public:
    // The bytes of a record that nothing else sets: byte i of the record at
    // index r (length field included) is (i * PositionStep + r * RecordStep +
    // Start) mod 256.
    struct TBodyPattern {
        std::size_t PositionStep;
        std::size_t RecordStep;
        std::size_t Start;
    };
    // Differs per record and position, so that a misplaced byte shows.
    static constexpr TBodyPattern Shifting{7, 31, 3};
    static constexpr TBodyPattern Zeros{0, 0, 0};

    explicit TVehicleFileBuilder(TBodyPattern pattern = Shifting);

    // Adds a record named `name` (NUL-padded, or its first 32 bytes without
    // NUL) whose length field holds `length`; returns its index. A record of
    // 552 bytes or more gets plausible values and both drive flags set.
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
    // The 8 bytes before the first record.
    std::vector<std::uint8_t> HeaderBytes() const;
    // Record `car`, its length field included.
    const std::vector<std::uint8_t>& RecordBytes(int car) const;
    std::vector<std::uint8_t> Bytes() const;
    // Throws std::runtime_error when the file cannot be written.
    void Save(const std::string& path) const;

private:
    struct Car {
        std::int32_t Length;
        std::vector<std::uint8_t> Bytes;  // Length + 4 bytes
    };
    TBodyPattern Pattern;
    std::vector<Car> Cars;
    std::optional<std::int32_t> Count;
    std::uint32_t Header = 0x0001'0203u;
    std::vector<std::uint8_t> Trailer;
};

}  // namespace ombrelux
