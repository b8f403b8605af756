/*
 * Builds the message texts from the values the caller passes in; the conditions they describe are
 * tested by the callers. Most functions give a whole message, while those in LoadProblem give only
 * the reason, which InvalidVehicleFileMessage puts behind the path. Nothing is kept between calls,
 * so they can be used in any order.
 */
#include "data/Messages.h"

#include "platform/FileNames.h"
#include "platform/TextCodec.h"

namespace ombrelux {

namespace {

// The common start of the record problems, so that they all name a record alike: index 3 and
// offset 1660 give "record 3 at offset 1660".
std::string RecordAt(std::int32_t index, std::int64_t offset) {
    return "record " + std::to_string(index) + " at offset " + std::to_string(offset);
}

}  // namespace

// Both names are cut to their file part, so the question shows no folders.
std::string BackupQuestion(const std::string& fileName, const std::string& backupName) {
    return "Backup " + ExtractFileName(fileName) + " to " + ExtractFileName(backupName) + "?";
}

std::string OpenForReadingFailedMessage(const std::string& path) { return "unable to open file for reading " + path; }

std::string OpenForWritingFailedMessage(const std::string& path) { return "unable to open file for writing " + path; }

std::string WriteFailedMessage(const std::string& path) { return "unable to write to file " + path; }

// Unlike WriteFailedMessage, this one warns that the file may now hold a mix of old and new bytes.
std::string WriteNotUndoneMessage(const std::string& path) {
    return "unable to write to file " + path + ", nor to put back what it held: part of the change may have been written";
}

std::string ChangedOnDiskMessage(const std::string& path) {
    return path + " has changed since it was loaded; open it again";
}

std::string SizeChangedWhileWrittenMessage(const std::string& path) {
    return path + " changed its size while it was written; open it again";
}

std::string ReplacedWhileWrittenMessage(const std::string& path) {
    return path + " was replaced or deleted while it was written, so the change is not in it; open it again";
}

// Names the one record that differs, where ChangedOnDiskMessage speaks of the file as a whole.
std::string RecordChangedOnDiskMessage(const std::string& path, const std::string& listText) {
    return path + " has changed since it was loaded: " + listText + " is not as it was; open it again";
}

std::string LoadBusyMessage(const std::string& path) {
    return path + " is being written by another run of Ombrelux; it was not loaded";
}

// Differs from LoadBusyMessage only in its ending, which tells a refused write from a refused
// load.
std::string WriterBusyMessage(const std::string& path) {
    return path + " is being written by another run of Ombrelux" + NothingWrittenSuffix;
}

// The text goes through ShownText, which is also given the quote mark, instead of being joined in
// raw.
std::string NotFiniteNumberMessage(const std::string& text) { return ShownText(text, "'") + " is not a finite number"; }

std::string BackupFailedMessage(const std::string& backup) { return "unable to make the backup " + backup + NothingWrittenSuffix; }

std::string BackupIsTheFileMessage(const std::string& backup) {
    return "unable to make the backup " + backup + ": it is the file itself";
}

// bodyEnd is the length the record would need, so a record of exactly that many bytes is not
// "shorter".
std::string CopyRecordTooShortMessage(const std::string& listText, std::int64_t bodyEnd) {
    return "cannot copy: " + listText + " is shorter than " + std::to_string(bodyEnd) + " bytes" + NothingWrittenSuffix;
}

// With the path cars.bin and NegativeCount(-1) the result is "invalid vehicle file cars.bin:
// negative record count -1". The problem texts therefore start in lower case and carry neither
// path nor full stop.
std::string InvalidVehicleFileMessage(const std::string& path, const std::string& problem) {
    return "invalid vehicle file " + path + ": " + problem;
}

namespace LoadProblem {

std::string SizeUnreadable() { return "its size cannot be read"; }

std::string TooShortForHeader(std::int64_t size) {
    return "the file is too short for a header (" + std::to_string(size) + " bytes)";
}

std::string CountUnreadable() { return "the record count cannot be read"; }

std::string NegativeCount(std::int32_t count) { return "negative record count " + std::to_string(count); }

std::string CountDoesNotFit(std::int32_t count, std::int64_t size) {
    return "record count " + std::to_string(count) + " does not fit in a file of " + std::to_string(size) + " bytes";
}

// For a record whose length is not part of the report; RecordLengthPastEnd words the same problem
// with the length and the file size added.
std::string RecordPastEnd(std::int32_t index, std::int64_t offset) {
    return RecordAt(index, offset) + " reaches past the end of the file";
}

std::string RecordUnreadable(std::int32_t index, std::int64_t offset) {
    return RecordAt(index, offset) + " cannot be read";
}

// Gives the length found and the least accepted, for example "(length 100, at least 552 needed)".
std::string RecordTooShort(std::int32_t index, std::int64_t offset, std::int32_t length, std::int32_t minimum) {
    return RecordAt(index, offset) + " is too short (length " + std::to_string(length) + ", at least " +
           std::to_string(minimum) + " needed)";
}

std::string RecordLengthPastEnd(std::int32_t index, std::int64_t offset, std::int32_t length, std::int64_t size) {
    return RecordAt(index, offset) + " reaches past the end of the file (length " + std::to_string(length) +
           ", file size " + std::to_string(size) + ")";
}

// This limit comes from the width of the offsets and not from the file's size, so the record may
// lie wholly inside the file.
std::string RecordBeyondAddressable(std::int32_t index, std::int64_t offset) {
    return RecordAt(index, offset) + " ends beyond the 2 GiB that record offsets can address";
}

}  // namespace LoadProblem

}  // namespace ombrelux
