#pragma once

// A tune document applied to a vehicle file by name.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/CarRecord.h"
#include "platform/FileSystem.h"
#include "tune/TuneDocument.h"
#include "tune/VehicleSession.h"

namespace ombrelux {

// The most bytes a tune read for a vehicle file may hold, and that file,
// named in the refusal of a larger one.
struct TTuneLimit {
    std::size_t Size;
    std::string Path;
};

// The largest tune of the session's file: the most that export writes for a
// file of its car count (LargestTuneSize). The text is held whole while it is
// parsed.
TTuneLimit TuneLimit(const TVehicleSession& session);

// Reads up to `size` bytes into `buffer`: the count read, 0 at the end.
// Throws when the read fails.
using TTuneRead = std::function<std::size_t(char* buffer, std::size_t size)>;

// What `read` gives, to its end or to one byte past `limit`: the one reading
// of files and of the standard input.
std::string ReadTuneText(const TTuneRead& read, std::size_t limit);
// The document in `text`, read from `source` (named in the messages); a text
// larger than `limit` or one that is no tune document throws EInputError.
TTuneDocument ParseTuneText(std::string_view text, const std::string& source, const TTuneLimit& limit);
// The same of the file at `path` (a file, or a pipe read to its end). What
// reading finds comes before what parsing finds: a failed read or close
// (the file unread, with the system's reason), then a file too large, then
// a fault in the document.
TTuneDocument ReadTuneFile(TFileSystem& files, const std::string& path, const TTuneLimit& limit);

// One field whose stored bits differ from the tune's.
struct TTuneChange {
    int Index;
    int Field;
    std::uint32_t Value;  // the float's bits, or the flag byte

    // `record` with this field set to the tune's value.
    TCarRecord Applied(const TCarRecord& record) const;
};

// The changes the tune makes, car by car in file order (the cars of the
// document sorted by their records), each car's in field order. Every car of
// the tune must name exactly one record; else EInputError lists every one
// that does not, and nothing is to be written.
std::vector<TTuneChange> PlanTune(const TVehicleSession& session, const TTuneDocument& document,
                                  const std::string& source);
// The changes that give record `index` the values and flags that `car`
// gives, in field order, appended to `changes`.
void PlanCar(const TVehicleSession& session, int index, const TTuneCar& car, std::vector<TTuneChange>& changes);

enum class TApplyOutcome {
    Written,      // every change
    NotWritten,   // the file could not be written as loaded, or the backup made; nothing was written
    WriteFailed,  // the changes before the failed one were written
    Interrupted,  // Ctrl+C (TInterruptHold): the cars before the next one were written whole, the rest not at all
};

// Offers the backup, then writes the changes through the editor, all
// through one open file, car by car; `written` hears of each as it reaches
// the file, in the order of `changes`, with its record as it was before the
// tune changed it. Stops at the first failure, which the editor has reported,
// and before the next car once InterruptHeld().
TApplyOutcome ApplyTune(TVehicleSession& session, const std::vector<TTuneChange>& changes,
                        const std::function<void(const TTuneChange& change, const TCarRecord& before)>& written);

}  // namespace ombrelux
