/*
 * Builds the wording of the tune code's errors and warnings: each function turns its arguments
 * into one string and returns it, so deciding whether there is a fault, and throwing or printing,
 * stays with the caller. Small builders nest inside larger ones: counts go through Plural, record
 * numbers through RecordList, and names through TuneProblem::Quoted. Texts about one particular
 * file mostly start with its path, through InFile. TuneProblem texts carry no file name; the JSON
 * reader pairs them with a place inside the document when it throws ETuneError. The functions
 * share no changing state and need no order of calls.
 */
#include "tune/TuneMessages.h"

#include "data/Messages.h"
#include "platform/TextCodec.h"

namespace ombrelux {

namespace {

// Only a count of exactly 1 drops the "s", so 0 gives "0 records". The noun must be one whose
// plural just adds "s".
std::string Plural(std::int64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "<n> records (<i>, <j>, ...)"
std::string RecordList(const std::vector<int>& indices) {
    std::string list;
    // A number's text is never empty, so an empty list marks the first index: {3, 7} becomes "2
    // records (3, 7)".
    for (const int index : indices) list += (list.empty() ? "" : ", ") + std::to_string(index);
    return Plural(static_cast<std::int64_t>(indices.size()), "record") + " (" + list + ")";
}

// Starts with its own "; " because it is appended straight to a finished clause.
const char* const GiveAnotherName = "; give the tune another name";

}  // namespace

namespace TuneMessage {

std::string InFile(const std::string& path, const std::string& message) { return path + ": " + message; }

std::string ReadFailed(const std::string& path, std::int64_t count, std::int64_t offset) {
    return InFile(path, "unable to read " + Plural(count, "byte") + " at offset " + std::to_string(offset));
}

// `car` is text rather than a number, so it goes through ShownText, while `count` is printed as it
// is.
std::string NoCarWithIndex(const std::string& path, const std::string& car, std::int64_t count) {
    return InFile(path, "no car with index " + ShownText(car) + " (the file holds " + Plural(count, "record") + ")");
}

std::string NoCarNamed(const std::string& path, const std::string& car) {
    return InFile(path, "no car named " + TuneProblem::Quoted(car));
}

std::string NameOfSeveral(const std::string& path, const std::string& car, const std::vector<int>& indices) {
    return InFile(path, "the name " + TuneProblem::Quoted(car) + " names " + RecordList(indices) + "; give an index");
}

std::string CarChosenTwice(const std::string& path, int index) {
    return InFile(path, "car " + std::to_string(index) + " is chosen twice");
}

std::string RecordsShareName(const std::string& path, int first, int second, const std::string& name) {
    return InFile(path, "records " + std::to_string(first) + " and " + std::to_string(second) + " are both named " +
                            TuneProblem::Quoted(name) + ", and a tune applies by name; choose one of them");
}

std::string StreamIsTheFile(const std::string& stream) { return stream + " is the vehicle file itself"; }

std::string StreamIsNamed(const std::string& stream, const std::string& path) { return stream + " is " + path; }

std::string StreamIsTheBackup(const std::string& stream, const std::string& path) {
    return stream + " is the backup of " + path;
}

std::string OutputIsTheFile(const std::string& output) { return StreamIsTheFile(output) + GiveAnotherName; }

std::string OutputIsTheBackup(const std::string& output, const std::string& path) {
    return StreamIsTheBackup(output, path) + GiveAnotherName;
}

std::string TuneIsTheBackup(const std::string& tune, const std::string& path) {
    return tune + " is the backup of " + path + ", which --backup would replace" + GiveAnotherName;
}

std::string TuneUnchecked(const std::string& tune, const std::string& path) {
    return "unable to tell whether " + tune + " is the backup of " + path;
}

std::string OutputUnchecked(const std::string& output, const std::string& path) {
    return "unable to tell whether " + output + " is " + path + " or its backup";
}

// The message opens with the tune's source, not the vehicle file, as the tune is what is refused.
// `path` and `limit` correspond to the two members of TTuneLimit.
std::string TuneTooLarge(const std::string& source, const std::string& path, std::size_t limit) {
    return InFile(source, "larger than any tune of " + path + " (at most " + std::to_string(limit) + " bytes)");
}

// Gives a clause without the vehicle file's path, so that several can be joined under one. No
// indices needs its own wording, as RecordList would give "0 records ()"; with {3, 7} the clause
// ends in "names 2 records (3, 7)".
std::string TuneCarUnmatched(const std::string& name, const std::string& place, const std::string& source,
                             const std::vector<int>& indices) {
    const std::string named = TuneProblem::Quoted(name) + " (" + place + " of " + source + ")";
    return indices.empty() ? named + " names no car" : named + " names " + RecordList(indices);
}

// `count` is the number of all unmatched cars, while `shown` may hold just some of their clauses.
// With a count of 5 and 3 clauses, the text opens with "5 cars of ...", joins the three with "; "
// and ends in "; and 2 more". A single car gets no opening, since its clause already says what is
// wrong.
std::string TuneNotApplied(const std::string& path, const std::string& source, std::int64_t count,
                           const std::vector<std::string>& shown) {
    std::string all =
        count == 1 ? "" : std::to_string(count) + " cars of " + source + " name no car or more than one: ";
    for (std::size_t i = 0; i < shown.size(); ++i) all += (i == 0 ? "" : "; ") + shown[i];
    // The size is cast before subtracting to keep the arithmetic signed: an unsigned difference
    // could wrap to a huge "more" instead of going below zero.
    const auto more = count - static_cast<std::int64_t>(shown.size());
    if (more > 0) all += "; and " + std::to_string(more) + " more";
    return InFile(path, all + NothingWrittenSuffix);
}

std::string CarsNotInBackup(const std::string& path, const std::string& backup, std::int64_t count,
                            const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : ", ") + TuneProblem::Quoted(name);
    const auto more = count - static_cast<std::int64_t>(names.size());
    if (more > 0) all += " and " + std::to_string(more) + " more";
    // Both forms lead into the quoted names: one car reads `the car "A", not once in ...`, four
    // cars with two names given read `4 cars, "A", "B" and 2 more, not once in ...`.
    const std::string cars = count == 1 ? "the car " : std::to_string(count) + " cars, ";
    return InFile(path, cars + all + ", not once in the backup " + backup + NothingWrittenSuffix);
}

std::string BackupIsTheVehicleFile(const std::string& backup) {
    return backup + " is the vehicle file itself: there is nothing to restore from";
}

std::string BackupUnchecked(const std::string& backup, const std::string& path) {
    return "unable to tell whether " + backup + " is " + path;
}

std::string RestoreTakesNoBackup(const std::string& backup) {
    return "restore makes no backup: it would replace " + backup + ", which it restores from";
}

std::string NumberTextUnread(const std::string& text) {
    return "cannot read back the number text " + TuneProblem::Quoted(text);
}

}  // namespace TuneMessage

namespace ValueWarning {

std::string FlagNotBit(const std::string& field, std::uint8_t byte) {
    // to_string promotes the byte to int and so prints its number; appended directly, it would
    // become a character.
    return field + " holds " + std::to_string(byte) + ", not 0 or 1";
}

std::string NoDrive(const std::string& rwd, const std::string& fwd) {
    return "neither " + rwd + " nor " + fwd + " is set";
}

std::string NotFinite(const std::string& field, const std::string& value) {
    return field + " is " + value + ", not a finite number";
}

// Takes each field name followed by its value, the lower field first. All four are strings, so a
// swapped pair still compiles and reverses the statement.
std::string SpeedOrder(const std::string& lower, const std::string& low, const std::string& upper,
                       const std::string& high) {
    return lower + " " + low + " is above " + upper + " " + high;
}

std::string NotPositive(const std::string& field, const std::string& value) {
    return field + " is " + value + ", not above zero";
}

}  // namespace ValueWarning

namespace TuneProblem {

namespace {

// These two texts tell the user what the parsers accept, so they must change along with them; the
// flag's 0 to 255 is the range that JsonFlag tests.
const char* const ValueForms = "a number, \"NaN\", \"Infinity\", \"-Infinity\" or \"nan:\" and 8 hex digits";
const char* const FlagForm = "an integer from 0 to 255";

}  // namespace

// An empty place stands for the document as a whole, as the JSON reader gives for a syntax error,
// and must not leave a leading ": ".
std::string AtPlace(const std::string& place, const std::string& problem) {
    return place.empty() ? problem : place + ": " + problem;
}

std::string LinePlace(std::int64_t line) { return "line " + std::to_string(line); }

std::string CellPlace(std::int64_t line, std::int64_t column) {
    return LinePlace(line) + ", column " + std::to_string(column);
}

std::string HeadedCellPlace(std::int64_t line, std::int64_t column, const std::string& heading) {
    return CellPlace(line, column) + " (" + heading + ")";
}

std::string Quoted(const std::string& text) { return ShownText(text, "\""); }

std::string Expected(const std::string& expected, const std::string& found) {
    return "expected " + expected + ", found " + found;
}

std::string ExpectedValue(const std::string& found) { return Expected(ValueForms, found); }

std::string ExpectedFlag(const std::string& found) { return Expected(FlagForm, found); }

std::string NotANaN(const std::string& text) {
    // The ranges begin at ...01 because 7f800000 and ff800000 are the two infinities; a NaN needs
    // at least one fraction bit set.
    return Quoted(text) + " is no NaN: the bits of a NaN are 7f800001 to 7fffffff or ff800001 to ffffffff";
}

std::string OutOfFloatRange(const std::string& token) {
    return ShownText(token, "'") + " is out of the range of a 32-bit floating point value";
}

std::string BinaryValue() { return "binary values are not JSON"; }

std::string GivenMoreThanOnce() { return "given more than once"; }

std::string NestedTooDeeply() { return "nested too deeply"; }

std::string UnknownField() { return "unknown field"; }

// Names the heading itself; the JSON reader uses UnknownField alone, as its place already ends in
// the key.
std::string UnknownFieldNamed(const std::string& heading) { return UnknownField() + " " + Quoted(heading); }

std::string UnknownKey() { return "unknown key"; }

std::string Missing() { return "missing"; }

std::string FormatMissing(const std::string& format) {
    return Missing() + ": this is no " + format + " document";
}

std::string VersionUnread(const std::string& found, int version) {
    // `found` is JSON text, so a version given as a string brings its own quotes, and Quoted would
    // add a second pair.
    return ShownText(found) + " is not a version this program reads (" + std::to_string(version) + ")";
}

std::string NameListedTwice(const std::string& name, const std::string& earlierPlace) {
    return "the car " + Quoted(name) + " is listed already at " + earlierPlace;
}

std::string QuoteOutOfPlace() { return "a quote out of place, or a quoted cell left open"; }

std::string NoHeaderRow() { return "no header row: the document is empty"; }

std::string FieldGivenTwice(const std::string& heading) { return "field " + heading + " is given twice"; }

std::string ColumnCount(std::int64_t columns, std::int64_t headerColumns) {
    return Plural(columns, "column") + ", the header has " + std::to_string(headerColumns);
}

}  // namespace TuneProblem

}  // namespace ombrelux
