#pragma once

// Tune documents: the values and drive flags of some cars, named by their
// internal names, as JSON or CSV.
//
// JSON: {"format": "ombrelux-tune", "version": 1, "cars": [{"name": ...,
// "text": ..., "fields": {"Weight": 1234.7, ..., "RWDonoff": 1}}]}; "text"
// (the list text) is for the reader and is not applied.
// CSV (RFC 4180): a header row "name" and field names, one row per car; an
// empty cell leaves its field alone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/FieldCatalogue.h"
#include "platform/Exception.h"

namespace ombrelux {

inline constexpr const char* TuneFormat = "ombrelux-tune";
inline constexpr int TuneVersion = 1;

struct TTuneCar {
    std::string Name;   // internal name, UTF-8
    std::string Text;   // list text, written by export only
    std::string Place;  // where the car stands in its document: "cars[2]", "line 4"
    std::array<std::optional<float>, ValueFieldCount> Values;       // field order
    std::array<std::optional<std::uint8_t>, FlagFieldCount> Flags;  // RWDonoff, FWDonoff: 0 or 1
};

struct TTuneDocument {
    std::vector<TTuneCar> Cars;  // no name twice
};

// A text that is not a tune document: the place in it ("cars[2].fields.Weight",
// "line 3, column 2 (Weight)") and what is wrong there.
class ETuneError : public Exception {
public:
    ETuneError(const std::string& place, const std::string& problem)
        : Exception(place.empty() ? problem : place + ": " + problem) {}
};

// JSON when the first character that is not blank (after a UTF-8 byte order
// mark) is "{" or "[", else CSV. Numbers are read from their text straight to
// the nearest float32; a value that is not finite, a flag other than 0 or 1,
// anything unknown or of the wrong type throws ETuneError.
TTuneDocument ReadTuneDocument(std::string_view text);
TTuneDocument ReadTuneJson(std::string_view text);
TTuneDocument ReadTuneCsv(std::string_view text);

// Every value as the shortest decimal that reads back as the same float32.
// The values must be finite: a tune document has no text for the others.
std::string TuneJsonText(const TTuneDocument& document);
// Header "name" and the 26 fields in field order; lines end with CR LF.
std::string TuneCsvText(const TTuneDocument& document);

}  // namespace ombrelux
