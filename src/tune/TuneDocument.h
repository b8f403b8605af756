#pragma once

// Tune documents: the values and drive flags of some cars, named by their
// internal names, as JSON (TuneJson.h) or CSV (TuneCsv.h).
//
// A tune carries every value and flag a file can hold, so that any car can be
// shared and applied bit for bit. A finite value is a number (-0 keeps its
// sign); any other value is a text (TuneValueText.h). A flag is its byte, an
// integer from 0 to 255.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "data/FieldCatalogue.h"
#include "platform/Exception.h"

namespace ombrelux {

// Where a car stands in the document it was read from.
struct TTunePlace {
    enum class TKind : std::uint8_t { None, Element, Line };
    TKind Kind = TKind::None;
    std::uint32_t Number = 0;

    // "cars[2]", "line 4"; empty for a car that was not read.
    std::string Text() const;
};

struct TTuneCar {
    std::string Name;  // internal name, UTF-8
    std::string Text;  // list text, written by export only
    TTunePlace Place;
    std::array<std::optional<float>, ValueFieldCount> Values;    // in field order
    std::array<std::optional<std::uint8_t>, FlagFieldCount> Flags;  // RWDonoff, FWDonoff
};

// A text that is not a tune document: the place in it ("cars[2].fields.Weight",
// "line 3, column 2 (Weight)") and what is wrong there. Held with its control
// characters escaped, as EInputError is, so that what() is the whole text.
class ETuneError : public Exception {
public:
    ETuneError(const std::string& place, const std::string& problem);
};

// The cars of a tune in the order of the document. A document may name
// millions of cars in rows of a few bytes, where a TTuneCar takes about 300:
// the cars are held packed, their names and texts back to back and only the
// fields they give, 16 bytes a car besides those. The cars of a document
// come from one reader, so their places are of one kind, held once; a car
// whose place is of another kind throws std::logic_error.
class TTuneDocument {
public:
    std::size_t CarCount() const { return Cars.size(); }
    TTuneCar Car(std::size_t index) const;
    std::string_view Name(std::size_t index) const;
    void AddCar(const TTuneCar& car);

    // A tune applies by name, so a name listed twice would set a car twice:
    // the first car, in the order of the document, whose name an earlier car
    // has throws ETuneError at its place and `namePlace` (".name"), naming the
    // earliest. Takes 4 bytes a car while it sorts them.
    void CheckNamesUnique(const std::string& namePlace) const;

private:
    struct TGiven {
        std::uint8_t Field;
        std::uint32_t Bits;  // a value's bits, or a flag byte
    };
    // Each car's share of the texts and fields starts where the one before ends.
    struct TPacked {
        std::uint32_t NameEnd;
        std::uint32_t TextEnd;
        std::uint32_t GivenEnd;
        std::uint32_t PlaceNumber;
    };

    TTunePlace PlaceOf(std::size_t index) const { return {PlaceKind, Cars[index].PlaceNumber}; }

    std::string Names;
    std::string Texts;
    std::deque<TGiven> Given;  // a deque grows without a copy of twice the size beside it
    std::deque<TPacked> Cars;
    TTunePlace::TKind PlaceKind = TTunePlace::TKind::None;
};

// JSON when the first character that is not blank (after a UTF-8 byte order
// mark) is "{" or "[", else CSV. Throws ETuneError; of several faults, the
// one told is the one a reader of the whole text finds first: the text's
// syntax, then the document's keys, the cars in order, and names listed twice.
TTuneDocument ReadTuneDocument(std::string_view text);

// `text` without the UTF-8 byte order mark it may start with.
std::string_view WithoutByteOrderMark(std::string_view text);

}  // namespace ombrelux
