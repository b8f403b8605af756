#pragma once

// The tune library's texts: its errors in comparing, exporting, importing and
// finding cars, the value checks' warnings, and what is wrong in a text that
// is no tune document, with the places in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrelux {

// The tune library's errors: comparing, exporting, importing and finding cars.
namespace TuneMessage {
std::string InFile(const std::string& path, const std::string& message);  // "<path>: <message>"
std::string ReadFailed(const std::string& path, std::int64_t count, std::int64_t offset);
std::string NoCarWithIndex(const std::string& path, const std::string& car, std::int64_t count);
std::string NoCarNamed(const std::string& path, const std::string& car);
std::string NameOfSeveral(const std::string& path, const std::string& car, const std::vector<int>& indices);
std::string CarChosenTwice(const std::string& path, int index);
std::string RecordsShareName(const std::string& path, int first, int second, const std::string& name);
// A stream or file the program writes that leads to the vehicle file or
// its backup: "<stream> is the vehicle file itself". An output of a tune
// (export's) is told to be named otherwise.
std::string StreamIsTheFile(const std::string& stream);
std::string StreamIsNamed(const std::string& stream, const std::string& path);  // "<stream> is <path>"
std::string StreamIsTheBackup(const std::string& stream, const std::string& path);
std::string OutputIsTheFile(const std::string& output);
std::string OutputIsTheBackup(const std::string& output, const std::string& path);
// The output could not be told apart from the vehicle file or its backup.
std::string OutputUnchecked(const std::string& output, const std::string& path);
// The tune to import is the backup that --backup would replace.
std::string TuneIsTheBackup(const std::string& tune, const std::string& path);
std::string TuneUnchecked(const std::string& tune, const std::string& path);
// A tune larger than any that export writes for the file at `path`.
std::string TuneTooLarge(const std::string& source, const std::string& path, std::size_t limit);
// One car of a tune that names no record or several; and all of them: how
// many, the ones shown (each as TuneCarUnmatched words it) and how many more.
// A car alone is told by its own words.
std::string TuneCarUnmatched(const std::string& name, const std::string& place, const std::string& source,
                             const std::vector<int>& indices);
std::string TuneNotApplied(const std::string& path, const std::string& source, std::int64_t count,
                           const std::vector<std::string>& shown);
std::string NumberTextUnread(const std::string& text);
// restore: the cars of `path` that `backup` holds no car of that name for,
// or several ("count" in all, the first of them in `names`).
std::string CarsNotInBackup(const std::string& path, const std::string& backup, std::int64_t count,
                            const std::vector<std::string>& names);
std::string BackupIsTheVehicleFile(const std::string& backup);
std::string BackupUnchecked(const std::string& backup, const std::string& path);
// restore writes no backup: the one it reads would be replaced first.
std::string RestoreTakesNoBackup(const std::string& backup);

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
