#include "data/VehicleLoader.h"

#include <limits>

#include "data/CarNames.h"
#include "platform/TextCodec.h"

namespace ombrelux {

namespace {

// Record offsets are signed 32-bit: nothing past 2 GiB can be addressed, and
// a field's file position (record offset + field offset) must fit as well.
constexpr std::int64_t AddressableEnd = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

TLoadResult Refuse(const std::string& path, const std::string& problem) {
    TLoadResult result;
    result.Error = "invalid vehicle file " + path + ": " + problem;
    return result;
}

// A refusal because the system could not read the file, with its reason.
TLoadResult Unreadable(TFileSystem& files, const std::string& path, const std::string& problem) {
    TLoadResult result = Refuse(path, problem);
    result.Reason = files.LastError();
    return result;
}

std::string RecordAt(std::int32_t index, std::int64_t offset) {
    return "record " + std::to_string(index) + " at offset " + std::to_string(offset);
}

}  // namespace

std::string OpenForReadingFailedMessage(const std::string& path) { return "unable to open file for reading " + path; }

TLoadResult LoadVehicleFile(TFileSystem& files, const std::string& path) {
    auto file = files.Open(path, TOpenMode::Read);
    if (!file) {
        TLoadResult result;
        result.Error = OpenForReadingFailedMessage(path);
        result.Reason = files.LastError();
        return result;
    }

    const std::int64_t size = file->Size();
    if (size < 0) return Unreadable(files, path, "its size cannot be read");
    if (size < FirstRecordOffset)
        return Refuse(path, "the file is too short for a header (" + std::to_string(size) + " bytes)");

    std::uint8_t countBytes[4];
    if (!file->Seek(RecordCountOffset) || !file->Read(countBytes, sizeof countBytes))
        return Unreadable(files, path, "the record count cannot be read");
    const std::int32_t count = ReadInt32LE(countBytes);
    if (count < 0) return Refuse(path, "negative record count " + std::to_string(count));
    // Checked before anything is reserved: each record needs at least 552 bytes.
    if (count > (size - FirstRecordOffset) / CarRecordSize)
        return Refuse(path, "record count " + std::to_string(count) + " does not fit in a file of " +
                                std::to_string(size) + " bytes");

    TLoadResult result;
    TRecordSet& set = result.RecordSet;
    set.Records.reserve(static_cast<std::size_t>(count));
    set.RecordOffsets.reserve(static_cast<std::size_t>(count));
    set.ListTexts.reserve(static_cast<std::size_t>(count));

    std::int64_t offset = FirstRecordOffset;
    for (std::int32_t i = 0; i < count; ++i) {
        if (offset + CarRecordSize > size) return Refuse(path, RecordAt(i, offset) + " reaches past the end of the file");
        CarRecord record;
        if (!file->Seek(offset) || !file->Read(record.Bytes.data(), record.Bytes.size()))
            return Unreadable(files, path, RecordAt(i, offset) + " cannot be read");
        const std::int32_t length = record.RecordLength();
        if (length < MinRecordLength)
            return Refuse(path, RecordAt(i, offset) + " is too short (length " + std::to_string(length) +
                                    ", at least " + std::to_string(MinRecordLength) + " needed)");
        const std::int64_t end = offset + length + 4;
        if (end > size)
            return Refuse(path, RecordAt(i, offset) + " reaches past the end of the file (length " +
                                    std::to_string(length) + ", file size " + std::to_string(size) + ")");
        if (end > AddressableEnd)
            return Refuse(path, RecordAt(i, offset) + " ends beyond the 2 GiB that record offsets can address");

        set.RecordOffsets.push_back(static_cast<std::int32_t>(offset));
        set.ListTexts.push_back(Windows1250ToUtf8(DisplayName(record.InternalName())));
        set.Records.push_back(record);
        offset = end;
    }
    file->Close();

    set.RecordCount = count;
    set.FileSize = size;
    result.Loaded = true;
    return result;
}

}  // namespace ombrelux
