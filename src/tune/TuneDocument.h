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
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/FieldCatalogue.h"
#include "platform/Exception.h"

namespace ombrelux {

inline constexpr const char* TuneFormat = "ombrelux-tune";
inline constexpr int TuneVersion = 1;

// The 24 values of a car in field order, each given or left out. values[i]
// reads as a std::optional<float>; on a car that may change it is a slot that
// takes a float or std::nullopt. The floats are made at the first value
// given: a car that gives none takes 16 bytes here, where 24
// std::optional<float> take 192, and a document may name millions of cars.
class TTuneValues {
public:
    class TSlot {
    public:
        TSlot(TTuneValues& values, std::size_t field) : Values(values), Field(field) {}
        TSlot(const TSlot&) = default;
        TSlot& operator=(std::optional<float> value) {
            Values.Set(Field, value);
            return *this;
        }
        TSlot& operator=(const TSlot& other) { return *this = std::optional<float>(other); }
        operator std::optional<float>() const { return static_cast<const TTuneValues&>(Values)[Field]; }
        explicit operator bool() const { return std::optional<float>(*this).has_value(); }
        float operator*() const { return *std::optional<float>(*this); }

    private:
        TTuneValues& Values;
        std::size_t Field;
    };

    TTuneValues() = default;
    TTuneValues(const TTuneValues& other);
    TTuneValues& operator=(const TTuneValues& other);
    TTuneValues(TTuneValues&&) noexcept = default;
    TTuneValues& operator=(TTuneValues&&) noexcept = default;

    std::optional<float> operator[](std::size_t field) const;
    TSlot operator[](std::size_t field) { return {*this, field}; }
    void Set(std::size_t field, std::optional<float> value);

    // The same fields given, with values equal as std::optional<float> compares them.
    friend bool operator==(const TTuneValues& a, const TTuneValues& b);

private:
    std::unique_ptr<std::array<float, ValueFieldCount>> Numbers;
    std::uint32_t Given = 0;  // bit i: field i is given
};

struct TTuneCar {
    std::string Name;   // internal name, UTF-8
    std::string Text;   // list text, written by export only
    std::string Place;  // where the car stands in its document: "cars[2]", "line 4"
    TTuneValues Values;
    std::array<std::optional<std::uint8_t>, FlagFieldCount> Flags;  // RWDonoff, FWDonoff
};

struct TTuneDocument {
    // No name twice. A deque grows without moving its cars to a block twice
    // the size, which would hold both for a while.
    std::deque<TTuneCar> Cars;
};

// The text of a tune document as it comes, a block at a time, so that a
// document is read without being held whole.
class TTuneInput {
public:
    virtual ~TTuneInput() = default;
    // The next block of the text, valid until the next call; empty at its end.
    virtual std::string_view NextBlock() = 0;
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
// throws ETuneError. The document is read as it comes, into its cars; of
// several faults, the one told is the one a reader of the whole text would
// find first: the text's syntax, then the document's keys, the cars in
// order, and names listed twice.
TTuneDocument ReadTuneDocument(TTuneInput& input);
TTuneDocument ReadTuneJson(TTuneInput& input);
TTuneDocument ReadTuneCsv(TTuneInput& input);
TTuneDocument ReadTuneDocument(std::string_view text);
TTuneDocument ReadTuneJson(std::string_view text);
TTuneDocument ReadTuneCsv(std::string_view text);

// Every finite value as the shortest decimal that reads back as the same
// float32, every other value as its text.
std::string TuneJsonText(const TTuneDocument& document);
// Header "name" and the 26 fields in field order; lines end with CR LF.
std::string TuneCsvText(const TTuneDocument& document);

}  // namespace ombrelux
