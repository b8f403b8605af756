#pragma once

// Tune documents: the values and drive flags of some cars, named by their
// internal names, as JSON or CSV.
//
// JSON: {"format": "ombrelux-tune", "version": 1, "cars": [{"name": ...,
// "text": ..., "fields": {"Weight": 1234.7, ..., "RWDonoff": 1}}]}; "text"
// (the list text) is for the reader and is not applied.
// CSV (RFC 4180): a header row "name" and field names, one row per car; an
// empty cell leaves its field alone.
//
// A tune carries every value and flag a file can hold, so that any car can be
// shared and applied bit for bit. A finite value is a number (-0 keeps its
// sign); any other value is a text, in JSON a string: "NaN" for the quiet NaN
// 7fc00000, "Infinity", "-Infinity", or "nan:" and the 8 hex digits of its
// bits for every other NaN ("nan:ffc00000", "nan:7f800001"). A flag is its
// byte, an integer from 0 to 255.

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
    std::array<std::optional<std::uint8_t>, FlagFieldCount> Flags;  // RWDonoff, FWDonoff
};

struct TTuneDocument {
    std::vector<TTuneCar> Cars;  // no name twice
};

// A text that is not a tune document: the place in it ("cars[2].fields.Weight",
// "line 3, column 2 (Weight)") and what is wrong there. Held with its control
// characters escaped, as EInputError is, so that what() is the whole text.
class ETuneError : public Exception {
public:
    ETuneError(const std::string& place, const std::string& problem);
};

// JSON when the first character that is not blank (after a UTF-8 byte order
// mark) is "{" or "[", else CSV. Numbers are read from their text straight to
// the nearest float32, the texts of the other values straight to their bits.
// A number beyond the float32 range, a value text of another form, a flag
// that is not an integer from 0 to 255, anything unknown or of the wrong type
// throws ETuneError.
TTuneDocument ReadTuneDocument(std::string_view text);
TTuneDocument ReadTuneJson(std::string_view text);
TTuneDocument ReadTuneCsv(std::string_view text);

// Every finite value as the shortest decimal that reads back as the same
// float32, every other value as its text.
std::string TuneJsonText(const TTuneDocument& document);
// Header "name" and the 26 fields in field order; lines end with CR LF.
std::string TuneCsvText(const TTuneDocument& document);

}  // namespace ombrelux
