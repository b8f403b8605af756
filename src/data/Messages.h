#pragma once

// The texts that the editor and the loader show the user: the editor's
// messages and question, and the loader's refusals. The window shows them as
// they stand; the command-line tool names the file in front of those that do
// not and adds the system's reason to file errors. The tune library's texts
// are its own (tune/TuneMessages.h).

#include <cstdint>
#include <string>

namespace ombrelux {

// The end of a refusal that left every file as it was.
inline constexpr const char* NothingWrittenSuffix = "; nothing was written";

inline constexpr const char* RecordSavedMessage = "Record Saved";
inline constexpr const char* NothingChangedMessage = "Not Saving. Nothing has been Changed";
inline constexpr const char* CopiedRecordSavedMessage = "Copied Record Saved";
inline constexpr const char* SameCarCopyMessage = "Can not copy information to the same car";

// "Backup <file part> to <file part>?"
std::string BackupQuestion(const std::string& fileName, const std::string& backupName);

std::string OpenForReadingFailedMessage(const std::string& path);  // "unable to open file for reading <path>"
std::string OpenForWritingFailedMessage(const std::string& path);  // "unable to open file for writing <path>"
std::string WriteFailedMessage(const std::string& path);           // "unable to write to file <path>"
// A write that failed and whose earlier bytes could not be put back either.
std::string WriteNotUndoneMessage(const std::string& path);
std::string ChangedOnDiskMessage(const std::string& path);  // "<path> has changed since it was loaded; open it again"
// "<path> has changed since it was loaded: <list text> is not as it was; open it again"
std::string RecordChangedOnDiskMessage(const std::string& path, const std::string& listText);
// "<path> changed its size while it was written; open it again"
std::string SizeChangedWhileWrittenMessage(const std::string& path);
// "<path> was replaced or deleted while it was written, so the change is not in it; open it again"
std::string ReplacedWhileWrittenMessage(const std::string& path);
// "<path> is being written by another run of Ombrelux; nothing was written"
std::string WriterBusyMessage(const std::string& path);
// "<path> is being written by another run of Ombrelux; it was not loaded"
std::string LoadBusyMessage(const std::string& path);
std::string NotFiniteNumberMessage(const std::string& text);  // "'<text>' is not a finite number"
std::string BackupFailedMessage(const std::string& backup);     // "unable to make the backup <backup>; nothing was written"
std::string BackupIsTheFileMessage(const std::string& backup);  // "unable to make the backup <backup>: it is the file itself"

// The copy's refusals; nothing was written.
std::string CopyRecordTooShortMessage(const std::string& listText, std::int64_t bodyEnd);

// "invalid vehicle file <path>: <problem>", and the problems the loader finds.
std::string InvalidVehicleFileMessage(const std::string& path, const std::string& problem);
namespace LoadProblem {
std::string SizeUnreadable();
std::string TooShortForHeader(std::int64_t size);
std::string CountUnreadable();
std::string NegativeCount(std::int32_t count);
std::string CountDoesNotFit(std::int32_t count, std::int64_t size);
std::string RecordPastEnd(std::int32_t index, std::int64_t offset);
std::string RecordUnreadable(std::int32_t index, std::int64_t offset);
std::string RecordTooShort(std::int32_t index, std::int64_t offset, std::int32_t length, std::int32_t minimum);
std::string RecordLengthPastEnd(std::int32_t index, std::int64_t offset, std::int32_t length, std::int64_t size);
std::string RecordBeyondAddressable(std::int32_t index, std::int64_t offset);
}  // namespace LoadProblem

}  // namespace ombrelux
