/*
 * Runs one input through both tune readers and the number parsers, and aborts through Check when
 * their results contradict each other. Each reader gets the text whole and in pieces; a document
 * it accepts is written out, read back and compared car by car, in the other format too where the
 * names allow it. The same text is then parsed as a number with either separator, and placed as a
 * value in a small JSON and a small CSV document. Refusing the input is a normal result, provided
 * that the error text is well formed.
 */
#include "TuneDocumentHarness.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "HarnessCheck.h"
#include "tune/TuneCsv.h"
#include "tune/TuneDocument.h"
#include "tune/TuneImport.h"
#include "tune/TuneJson.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

namespace ombrelux::fuzz {

namespace {

enum class TTuneFormat { Json, Csv };

const char* FormatName(TTuneFormat format) { return format == TTuneFormat::Json ? "JSON" : "CSV"; }

// dump() throws a type_error for a string that is not valid UTF-8, so the JSON library decides
// what counts as UTF-8.
bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

// An error text is one line of UTF-8 without control characters, C1 ones included.
void CheckErrorText(const std::string& text, const std::string& source) {
    Check(!text.empty(), source + " gave an empty error");
    Check(IsUtf8(text), source + " gave an error that is not UTF-8: " + text);
    bool control = false;
    for (std::size_t i = 0; i < text.size() && !control; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F: C2 85 is caught, C2 A0 passes. The text
        // has already passed as UTF-8, so the byte after C2 is at least 0x80 and needs no lower
        // bound.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        control = byte < 0x20 || byte == 0x7F || c1;
    }
    Check(!control, source + " gave an error with a control character: " + text);
}

// Hands a text over in pieces of 1, 2, 3, ... bytes, as a pipe may.
TTuneRead Pieces(std::string_view text) {
    return [text, size = std::size_t{1}](char* buffer, std::size_t room) mutable {
        // The size grows with each call: with enough room "abcde" arrives as "a", "bc" and "de",
        // and then 0 bytes mark the end. The view does not own the text, which must outlive the
        // returned function.
        const std::string_view block = text.substr(0, std::min(size++, room));
        text.remove_prefix(block.copy(buffer, block.size()));
        return block.size();
    };
}

// A document read, or the text of the fault that refused it.
struct TOutcome {
    std::optional<TTuneDocument> Document;
    // Empty when Document is set.
    std::string Fault;
};

// Only an ETuneError counts as a refusal; an exception of another type is not caught here and
// escapes the harness.
TOutcome ReadAs(TTuneFormat format, std::string_view text) {
    try {
        return {format == TTuneFormat::Json ? ReadTuneJson(text) : ReadTuneCsv(text), ""};
    } catch (const ETuneError& error) {
        return {std::nullopt, error.what()};
    }
}

std::string Written(const TTuneDocument& document, TTuneFormat format) {
    return format == TTuneFormat::Json ? TuneJsonText(document) : TuneCsvText(document);
}

// Values are compared by their bits because == calls a NaN different from itself and -0.0 equal to
// 0.0.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

void CheckSameCars(const TTuneDocument& read, const TTuneDocument& written, bool withTexts, const std::string& trip) {
    // Must come first: the loop indexes both documents by the count of one.
    Check(read.CarCount() == written.CarCount(), trip + ": the number of cars changed");
    for (std::size_t i = 0; i < written.CarCount(); ++i) {
        const TTuneCar before = written.Car(i);
        const TTuneCar after = read.Car(i);
        const std::string car = trip + ", car " + std::to_string(i) + ": ";
        Check(after.Name == before.Name, car + "the name changed");
        Check(!withTexts || after.Text == before.Text, car + "the list text changed");
        Check(after.Flags == before.Flags, car + "a flag changed");
        for (std::size_t field = 0; field < ValueFieldCount; ++field) {
            const auto& value = before.Values[field];
            const auto& back = after.Values[field];
            // Either both are absent, or both are present with the same bits. The order of the
            // tests keeps an empty optional from being dereferenced.
            Check(back.has_value() == value.has_value() && (!value || Bits(*back) == Bits(*value)),
                  car + "the value of " + std::string(FieldName(static_cast<int>(field))) + " changed");
        }
    }
}

// Writes `document` in `format` and reads it back through the reader that
// tells the formats apart.
void CheckRoundTrip(const TTuneDocument& document, TTuneFormat readFrom, TTuneFormat format) {
    const std::string trip = std::string(FormatName(readFrom)) + " to " + FormatName(format);
    const std::string text = Written(document, format);
    try {
        // The list text has to survive only a trip within one format; names, flags and value bits
        // have to survive each trip.
        CheckSameCars(ReadTuneDocument(text), document, format == readFrom, trip);
    } catch (const ETuneError& error) {
        // A refusal is a failure here, because the text comes from our own writer and not from the
        // input.
        Check(false, trip + ": the written document does not read: " + error.what() + "\n" + text);
    }
}

bool NamesAreUtf8(const TTuneDocument& document) {
    for (std::size_t car = 0; car < document.CarCount(); ++car)
        if (!IsUtf8(std::string(document.Name(car)))) return false;
    return true;
}

std::optional<TTuneDocument> Read(TTuneFormat format, std::string_view text) {
    TOutcome outcome = ReadAs(format, text);
    // The caller may get an empty result, but the text of the refusal is still checked.
    if (!outcome.Document) CheckErrorText(outcome.Fault, std::string("the ") + FormatName(format) + " reader");
    return std::move(outcome.Document);
}

void CheckReader(TTuneFormat format, std::string_view text) {
    const std::string reader = std::string("the ") + FormatName(format) + " reader";
    const TOutcome whole = ReadAs(format, text);
    const TOutcome piecewise = ReadAs(format, ReadTuneText(Pieces(text), text.size()));
    // An accepted text leaves the fault empty. As long as refusals carry a text, equal faults
    // therefore also mean that both readings were accepted or both refused, and the dereference of
    // piecewise.Document below rests on that.
    Check(piecewise.Fault == whole.Fault, reader + " tells another fault given the text in pieces: " + piecewise.Fault);
    if (!whole.Document) {
        CheckErrorText(whole.Fault, reader);
        return;
    }
    const TTuneDocument& document = *whole.Document;
    CheckSameCars(*piecewise.Document, document, true, reader + " given the text in pieces");
    CheckRoundTrip(document, format, format);
    const TTuneFormat other = format == TTuneFormat::Json ? TTuneFormat::Csv : TTuneFormat::Json;
    // JSON text has to be UTF-8, so a document read from CSV is written as JSON only when all its
    // names are; the way from JSON to CSV needs no such test.
    if (other == TTuneFormat::Csv || NamesAreUtf8(document)) CheckRoundTrip(document, format, other);
}

enum class TRefusal { None, NotANumber, OutOfRange };

// Parses `text` as TFloat and tells which of the parser's two errors, if
// any, it gave, checking the error's text.
template <typename TFloat>
TRefusal Parse(std::string_view text, char separator, TFloat& value) {
    constexpr bool single = std::is_same_v<TFloat, float>;
    try {
        if constexpr (single)
            value = StrToFloat32(text, separator);
        else
            value = StrToFloat(text, separator);
        return TRefusal::None;
    } catch (const EConvertError& error) {
        // The message is a C string: a NUL in the text ends it there.
        const auto asMessage = [](std::string text) { return text.substr(0, text.find('\0')); };
        const std::string quoted = ShownText(text, "'");
        const std::string message = error.Message();
        // The two refusals are told apart by their wording alone, so a change of the parser's
        // messages has to be made here too, or the Check below aborts.
        if (message == asMessage(quoted + " is not a valid floating point value")) return TRefusal::NotANumber;
        Check(message == asMessage(quoted + " is out of the range of a " + (single ? "32" : "64") +
                                   "-bit floating point value"),
              "the number parser gave an error of another form: " + message);
        return TRefusal::OutOfRange;
    }
}

// Tells a spelled-out infinity from a numeral: a text such as "INF" has no digit and may give
// infinity, while "1e999" has digits and must be refused as out of range.
bool HasDigit(std::string_view text) { return text.find_first_of("0123456789") != std::string_view::npos; }

void CheckNumber(std::string_view text, char separator) {
    const std::string number = "'" + std::string(text) + "' with '" + separator + "'";
    float single = 0;
    double wide = 0;
    const TRefusal singleRefusal = Parse(text, separator, single);
    const TRefusal wideRefusal = Parse(text, separator, wide);
    // The widths may differ about range but not about syntax: 1e39 is beyond float32, whose
    // largest value is about 3.4e38, yet fits a double.
    Check((singleRefusal == TRefusal::NotANumber) == (wideRefusal == TRefusal::NotANumber),
          number + ": one width reads what the other calls no number");
    if (wideRefusal == TRefusal::None) {
        Check(!(std::isinf(wide) && HasDigit(text)), number + ": a finite number read as a double infinity");
        (void)FloatToStrGeneral(wide, 7, separator);
    }
    if (singleRefusal != TRefusal::None) return;
    Check(!(std::isinf(single) && HasDigit(text)), number + ": a finite number read as a float32 infinity");
    // The range of float32 lies inside that of double, so what fits the narrow type must fit the
    // wide one.
    Check(wideRefusal == TRefusal::None, number + ": read as float32 but refused as double");
    // The numbers themselves are not compared, since each width rounds on its own; the sign of a
    // NaN is ignored.
    Check(std::isnan(single) == std::isnan(wide) && (std::isnan(single) || std::signbit(single) == std::signbit(wide)),
          number + ": float32 and double differ in kind or sign");

    // Read back with a point whatever separator the input used. The bits must match, so a lost
    // sign of zero counts as a failure.
    const std::string shortest = ShortestFloat32Text(single);
    float back = 0;
    Check(Parse(shortest, '.', back) == TRefusal::None && Bits(back) == Bits(single),
          number + ": the shortest text '" + shortest + "' does not read back as the same float32");
}

// A number in a JSON document and the same text in a CSV cell, when both
// readers take it, are the same float32. Only texts of number characters are
// put into the documents, so that the text cannot change their structure.
void CheckSameNumberInJsonAndCsv(std::string_view text) {
    // A comma, quote, brace or line break would add cells or members, so a text holding one is
    // left out, as is an empty one.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) return;
    const std::string number(text);
    const auto json = Read(TTuneFormat::Json, R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "a", )"
                                              R"("fields": {"Weight": )" + number + "}}]}");
    const auto csv = Read(TTuneFormat::Csv, "name,Weight\r\na," + number + "\r\n");
    // The formats need not accept the same spellings: JSON has no "+1" or ".5". With one refusal
    // there is nothing to compare.
    if (!json || !csv) return;
    // Relies on Weight being the first value field, and on a reader that accepts the document
    // having filled it.
    Check(Bits(*json->Car(0).Values[0]) == Bits(*csv->Car(0).Values[0]),
          "'" + number + "' reads to other bits in JSON than in CSV");
}

}  // namespace

// No byte of the input selects a check: each one gets the whole text. The view copies nothing, so
// data must stay valid during the call.
void RunTuneDocumentHarness(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckReader(TTuneFormat::Json, text);
    CheckReader(TTuneFormat::Csv, text);
    CheckNumber(text, '.');
    CheckNumber(text, ',');
    CheckSameNumberInJsonAndCsv(text);
}

}  // namespace ombrelux::fuzz
