#include "data/VehicleLoader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "data/CarNames.h"
#include "data/Messages.h"
#include "platform/Memory.h"
#include "platform/TextCodec.h"

namespace ombrelux {

namespace {

// Record offsets are signed 32-bit: nothing past 2 GiB can be addressed, and
// a field's file position (record offset + field offset) must fit as well.
constexpr std::int64_t AddressableEnd = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

TLoadResult Refuse(const std::string& path, const std::string& problem) {
    TLoadResult result;
    result.Error = InvalidVehicleFileMessage(path, problem);
    return result;
}

// A refusal because the system could not read the file, with its reason.
TLoadResult Unreadable(TFileSystem& files, const std::string& path, const std::string& problem) {
    TLoadResult result = Refuse(path, problem);
    result.Reason = files.LastError();
    return result;
}

// Hands out byte ranges of a file whose size is known, reading it in order in
// blocks: a range that begins inside the block held keeps those bytes and the
// rest is read behind them; a gap of at most a block is read through, a
// longer one is sought over. A fresh file stands at offset 0.
class TBlockReader {
public:
    TBlockReader(TFile& file, std::int64_t size, std::size_t blockSize)
        : File(file), Size(size), Buffer(static_cast<std::size_t>(std::min(size, static_cast<std::int64_t>(blockSize)))) {}

    // The `count` bytes at `offset`, valid until the next call, or nullptr
    // when the file cannot be read (LastError tells why). The range must lie
    // inside the size told and be no longer than a block.
    const std::uint8_t* Bytes(std::int64_t offset, std::size_t count) {
        const auto end = offset + static_cast<std::int64_t>(count);
        while (offset < Start || end > End) {
            std::size_t kept = 0;
            if (offset >= Start && offset < End) {
                kept = static_cast<std::size_t>(End - offset);
                std::memmove(Buffer.data(), Buffer.data() + (offset - Start), kept);
                Start = offset;
            } else if (offset >= End && offset - End <= static_cast<std::int64_t>(Buffer.size())) {
                Start = End;
            } else {
                if (!File.Seek(offset)) return nullptr;
                Start = End = offset;
            }
            const auto fill = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(Buffer.size() - kept), Size - End));
            if (fill == 0 || !File.Read(Buffer.data() + kept, fill)) return nullptr;
            End += static_cast<std::int64_t>(fill);
        }
        return Buffer.data() + (offset - Start);
    }

private:
    TFile& File;
    const std::int64_t Size;
    std::vector<std::uint8_t> Buffer;
    std::int64_t Start = 0;  // file offset of Buffer[0]
    std::int64_t End = 0;    // file offset behind the last byte held: where the file stands
};

}  // namespace

TLoadResult OpenFailedLoad(TFileSystem& files, const std::string& path) {
    TLoadResult result;
    result.Error = OpenForReadingFailedMessage(path);
    result.Reason = files.LastError();
    return result;
}

TLoadResult LoadVehicleFile(TFileSystem& files, const std::string& path, std::size_t blockSize) {
    auto file = files.Open(path, TOpenMode::Read);
    if (!file) return OpenFailedLoad(files, path);
    TLoadResult result = LoadVehicleFile(files, *file, path, blockSize);
    file->Close();
    return result;
}

TLoadResult LoadVehicleFile(TFileSystem& files, TFile& file, const std::string& path, std::size_t blockSize) {
    const std::int64_t size = file.Size();
    if (size < 0) return Unreadable(files, path, LoadProblem::SizeUnreadable());
    if (size < FirstRecordOffset)
        return Refuse(path, LoadProblem::TooShortForHeader(size));

    TBlockReader reader(file, size, std::max<std::size_t>(blockSize, CarRecordSize));
    const std::uint8_t* countBytes = reader.Bytes(RecordCountOffset, 4);
    if (!countBytes) return Unreadable(files, path, LoadProblem::CountUnreadable());
    const std::int32_t count = ReadInt32LE(countBytes);
    if (count < 0) return Refuse(path, LoadProblem::NegativeCount(count));
    // Checked before anything is reserved: each record needs at least 552 bytes.
    if (count > (size - FirstRecordOffset) / CarRecordSize)
        return Refuse(path, LoadProblem::CountDoesNotFit(count, size));

    TLoadResult result;
    TRecordSet& set = result.RecordSet;
    set.Records.reserve(static_cast<std::size_t>(count));
    set.RecordOffsets.reserve(static_cast<std::size_t>(count));
    set.ListTexts.reserve(static_cast<std::size_t>(count));
    // The game's 84 records (46 KB) are below a large page and get no advice;
    // the 55 MB of 100,000 records in 4 KiB pages cost some 13,000 page faults,
    // more than half again the time of `list` of such a file (bench/README.md).
    PreferLargePages(set.Records.data(), set.Records.capacity() * sizeof(TCarRecord));

    std::int64_t offset = FirstRecordOffset;
    for (std::int32_t i = 0; i < count; ++i) {
        if (offset + CarRecordSize > size) return Refuse(path, LoadProblem::RecordPastEnd(i, offset));
        const std::uint8_t* bytes = reader.Bytes(offset, CarRecordSize);
        if (!bytes) return Unreadable(files, path, LoadProblem::RecordUnreadable(i, offset));
        const std::int32_t length = ReadInt32LE(bytes + RecordLengthOffset);
        if (length < MinRecordLength)
            return Refuse(path, LoadProblem::RecordTooShort(i, offset, length, MinRecordLength));
        const std::int64_t end = offset + length + 4;
        if (end > size)
            return Refuse(path, LoadProblem::RecordLengthPastEnd(i, offset, length, size));
        if (end > AddressableEnd)
            return Refuse(path, LoadProblem::RecordBeyondAddressable(i, offset));

        const TCarRecord& record = set.Records.emplace_back(bytes);
        set.RecordOffsets.push_back(static_cast<std::int32_t>(offset));
        set.ListTexts.push_back(Windows1250ToUtf8(DisplayName(record.InternalName())));
        offset = end;
    }

    set.RecordCount = count;
    set.FileSize = size;
    result.Loaded = true;
    return result;
}

}  // namespace ombrelux
