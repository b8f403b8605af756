#pragma once

// Two vehicle files compared record by record, by index.

#include <array>
#include <cstdint>
#include <vector>

#include "data/VehicleFormat.h"
#include "platform/FileSystem.h"
#include "tune/VehicleSession.h"

namespace ombrelux {

inline constexpr std::int32_t HeaderSize = RecordCountOffset;

struct TRecordDiff {
    int Index = 0;
    bool InOld = true;
    bool InNew = true;
    bool NameDiffers = false;
    bool LengthDiffers = false;
    std::vector<int> Fields;  // catalogue positions whose stored bits differ
    std::int64_t OtherBytes = 0;

    bool Differs() const {
        return !InOld || !InNew || NameDiffers || LengthDiffers || !Fields.empty() || OtherBytes > 0;
    }
};

struct TFileDiff {
    std::array<std::uint8_t, HeaderSize> OldHeader{};
    std::array<std::uint8_t, HeaderSize> NewHeader{};
    std::int64_t OldTrailerSize = 0;
    std::int64_t NewTrailerSize = 0;
    std::int64_t TrailerOtherBytes = 0;  // as far as both trailers go
    std::vector<TRecordDiff> Records;    // those that differ

    bool HeaderDiffers() const { return OldHeader != NewHeader; }
    bool TrailerDiffers() const { return OldTrailerSize != NewTrailerSize || TrailerOtherBytes > 0; }
    bool Same() const { return !HeaderDiffers() && !TrailerDiffers() && Records.empty(); }
};

// Compares the two loaded files. A record in both: the fields by their stored
// bits; the name and the length; every other byte as far as both records go,
// the name's bytes after its end included when the names agree. The bytes the
// loader does not keep are read from the files again through each session's
// file system; a file that has changed size since it was loaded, or that
// cannot be read, throws EInputError.
TFileDiff CompareVehicleFiles(const TVehicleSession& oldFile, const TVehicleSession& newFile);

}  // namespace ombrelux
