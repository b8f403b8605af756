#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/CarRecord.h"
#include "data/Messages.h"
#include "platform/FileSystem.h"

namespace ombrelux {

// The records of one vehicle file as loaded.
struct TRecordSet {
    std::int32_t RecordCount = 0;
    std::vector<TCarRecord> Records;          // first 552 bytes of each record
    std::vector<std::int32_t> RecordOffsets;  // file offset of each length field
    std::vector<std::string> ListTexts;       // DisplayName of each, UTF-8
    std::int64_t FileSize = 0;
};

struct TLoadResult {
    bool Loaded = false;
    TRecordSet RecordSet;   // empty unless Loaded
    std::string Error;      // the message for the user unless Loaded
    std::string Reason;     // the system's reason when the file could not be opened or read
};

// The loader reads the file in order, in blocks of this many bytes, so that a
// large table costs few system calls.
inline constexpr std::size_t LoadBlockSize = std::size_t{1} << 20;


// Walks the framing of the file at `path`. A file that cannot be opened gives
// "unable to open file for reading <path>"; a file whose framing does not fit
// is refused as a whole ("invalid vehicle file <path>: <problem>"), so every
// record held was read whole and every offset is its record's true offset.
// `blockSize` (at least CarRecordSize is used) changes only how the bytes are
// read, never what is loaded or refused.
TLoadResult LoadVehicleFile(TFileSystem& files, const std::string& path, std::size_t blockSize = LoadBlockSize);
// The same for `file`, open for reading as `path`, read from its start.
TLoadResult LoadVehicleFile(TFileSystem& files, TFile& file, const std::string& path,
                            std::size_t blockSize = LoadBlockSize);
// What a load of `path` gives when the file cannot be opened: the message and
// the reason in files.LastError().
TLoadResult OpenFailedLoad(TFileSystem& files, const std::string& path);

}  // namespace ombrelux
