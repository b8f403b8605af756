#pragma once

// Every text that the core shows the user: the editor's messages and question,
// the loader's refusals, and the tune library's errors, warnings and places
// in a tune document. The window shows them as they stand; the command-line
// tool names the file in front of those that do not and adds the system's
// reason to file errors. No text needs a type of the tune library, so they
// all live here, below it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrelux {

inline constexpr const char* RecordSavedMessage = "Record Saved";
inline constexpr const char* NothingChangedMessage = "Not Saving. Nothing has been Changed";
inline constexpr const char* CopiedRecordSavedMessage = "Copied Record Saved";

// "Backup <file part> to <file part>?"
std::string BackupQuestion(const std::string& fileName, const std::string& backupName);

std::string OpenForReadingFailedMessage(const std::string& path);  // "unable to open file for reading <path>"
std::string OpenForWritingFailedMessage(const std::string& path);  // "unable to open file for writing <path>"
std::string WriteFailedMessage(const std::string& path);           // "unable to write to file <path>"
// A write that failed and whose earlier bytes could not be put back either.
std::string WriteNotUndoneMessage(const std::string& path);
std::string ChangedOnDiskMessage(const std::string& path);  // "<path> has changed since it was loaded; open it again"
// "<path> changed its size while it was written; open it again"
std::string SizeChangedWhileWrittenMessage(const std::string& path);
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

// The tune library's errors: comparing, exporting, importing and finding cars.
namespace TuneMessage {
std::string InFile(const std::string& path, const std::string& message);  // "<path>: <message>"
std::string ReadFailed(const std::string& path, std::int64_t count, std::int64_t offset);
std::string NoCarWithIndex(const std::string& path, const std::string& car, std::int64_t count);
std::string NoCarNamed(const std::string& path, const std::string& car);
std::string NameOfSeveral(const std::string& path, const std::string& car, const std::vector<int>& indices);
std::string CarChosenTwice(const std::string& path, int index);
std::string RecordsShareName(const std::string& path, int first, int second, const std::string& name);
std::string OutputIsTheFile(const std::string& output);
std::string OutputIsTheBackup(const std::string& output, const std::string& path);
// The output could not be told apart from the vehicle file or its backup.
std::string OutputUnchecked(const std::string& output, const std::string& path);
std::string TuneTooLarge(const std::string& source, std::size_t limit);
// One car of a tune that names no record or several; and all of them: how
// many, the ones shown (each as TuneCarUnmatched words it) and how many more.
// A car alone is told by its own words.
std::string TuneCarUnmatched(const std::string& name, const std::string& place, const std::string& source,
                             const std::vector<int>& indices);
std::string TuneNotApplied(const std::string& path, const std::string& source, std::int64_t count,
                           const std::vector<std::string>& shown);
std::string NumberTextUnread(const std::string& text);
}  // namespace TuneMessage

// The value checks' warnings; values come as their texts.
namespace ValueWarning {
std::string FlagNotBit(const std::string& field, std::uint8_t byte);
std::string NoDrive(const std::string& rwd, const std::string& fwd);
std::string NotFinite(const std::string& field, const std::string& value);
std::string SpeedOrder(const std::string& lower, const std::string& low, const std::string& upper,
                       const std::string& high);
std::string NotPositive(const std::string& field, const std::string& value);
}  // namespace ValueWarning

// What is wrong in a text that is no tune document, and the places in it.
namespace TuneProblem {
std::string AtPlace(const std::string& place, const std::string& problem);  // "<place>: <problem>", or the problem
std::string LinePlace(std::int64_t line);                                    // "line <line>"
std::string CellPlace(std::int64_t line, std::int64_t column);               // "line <line>, column <column>"
std::string HeadedCellPlace(std::int64_t line, std::int64_t column, const std::string& heading);

// What a JSON value is, for "expected ..., found ...".
inline constexpr const char* NullKind = "null";
inline constexpr const char* BooleanKind = "a boolean";
inline constexpr const char* StringKind = "a string";
inline constexpr const char* ArrayKind = "an array";
inline constexpr const char* ObjectKind = "an object";
inline constexpr const char* NumberKind = "a number";
inline constexpr const char* RootKind = "a JSON object";

std::string Quoted(const std::string& text);
std::string Expected(const std::string& expected, const std::string& found);
std::string ExpectedValue(const std::string& found);  // found: a JSON text or a quoted cell
std::string ExpectedFlag(const std::string& found);
std::string NotANaN(const std::string& text);
std::string OutOfFloatRange(const std::string& token);
std::string BinaryValue();
std::string GivenMoreThanOnce();
std::string NestedTooDeeply();
std::string UnknownField();
std::string UnknownFieldNamed(const std::string& heading);
std::string UnknownKey();
std::string Missing();
std::string FormatMissing(const std::string& format);
std::string VersionUnread(const std::string& found, int version);
std::string NameListedTwice(const std::string& name, const std::string& earlierPlace);
std::string QuoteOutOfPlace();
std::string NoHeaderRow();
std::string FieldGivenTwice(const std::string& heading);
std::string ColumnCount(std::int64_t columns, std::int64_t headerColumns);
}  // namespace TuneProblem

}  // namespace ombrelux
