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

// The largest tune document read: a full export of a file of 100,000 cars
// takes about a third of it.
inline constexpr std::size_t MaxTuneDocumentSize = std::size_t{256} * 1024 * 1024;

// The document in `text`, read from `source` (named in the messages); a text
// of more than MaxTuneDocumentSize bytes or one that is no tune document
// throws EInputError.
TTuneDocument ParseTuneText(std::string_view text, const std::string& source);
// The same of the file at `path` (a file, or a pipe read to its end).
TTuneDocument ReadTuneFile(TFileSystem& files, const std::string& path);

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

enum class TApplyOutcome {
    Written,      // every change
    NotWritten,   // the file could not be written as loaded, or the backup made; nothing was written
    WriteFailed,  // the changes before the failed one were written
};

// Offers the backup, then writes the changes through the editor, all
// through one open file, car by car; `written` hears of each as it reaches
// the file, in the order of `changes`, with its record as it was before the
// tune changed it. Stops at the first failure, which the editor has reported.
TApplyOutcome ApplyTune(TVehicleSession& session, const std::vector<TTuneChange>& changes,
                        const std::function<void(const TTuneChange& change, const TCarRecord& before)>& written);

}  // namespace ombrelux
