#include "tune/TuneDocument.h"

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "data/Messages.h"
#include "platform/NumberText.h"
#include "tune/CsvReader.h"
#include "tune/TuneText.h"

namespace ombrelux {

ETuneError::ETuneError(const std::string& place, const std::string& problem)
    : Exception(EscapeControls(TuneProblem::AtPlace(place, problem))) {}

namespace {

using namespace TuneProblem;

// The document as read: numbers with a fraction or an exponent are already
// rounded to float32 (held exactly in the double), whole numbers are integers.
using TReadJson = nlohmann::ordered_json;

// The tune's shape is four levels deep; anything far deeper is no tune.
constexpr std::size_t MaxJsonDepth = 32;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    return text;
}

std::string Member(const std::string& place, std::string_view key) {
    return place.empty() ? std::string(key) : place + "." + std::string(key);
}

std::string Element(const std::string& place, std::size_t index) { return place + "[" + std::to_string(index) + "]"; }

constexpr std::uint32_t ExponentMask = 0x7f800000;
constexpr std::uint32_t FractionMask = 0x007fffff;
constexpr std::uint32_t QuietNaNBits = 0x7fc00000;
constexpr std::uint32_t InfinityBits = 0x7f800000;
constexpr std::uint32_t MinusInfinityBits = 0xff800000;
constexpr std::string_view NaNPrefix = "nan:";
constexpr std::size_t NaNDigits = 8;

// Values are told apart and carried by their bits: a NaN converted to double
// and back, or compared, would lose its payload or its signalling bit.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

bool IsFinite(float value) { return (Bits(value) & ExponentMask) != ExponentMask; }

// The text of a value that is not finite.
std::string NonFiniteText(float value) {
    switch (Bits(value)) {
        case QuietNaNBits:
            return "NaN";
        case InfinityBits:
            return "Infinity";
        case MinusInfinityBits:
            return "-Infinity";
        default:
            return std::string(NaNPrefix) + Float32BitsHex(value);
    }
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a text of NonFiniteText's forms; nullopt for any other text.
std::optional<float> NonFiniteValue(std::string_view text, const std::string& place) {
    if (text == "NaN") return std::bit_cast<float>(QuietNaNBits);
    if (text == "Infinity") return std::bit_cast<float>(InfinityBits);
    if (text == "-Infinity") return std::bit_cast<float>(MinusInfinityBits);
    if (!text.starts_with(NaNPrefix) || text.size() != NaNPrefix.size() + NaNDigits) return std::nullopt;
    std::uint32_t bits = 0;
    for (const char c : text.substr(NaNPrefix.size())) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        bits = bits << 4 | static_cast<std::uint32_t>(digit);
    }
    if ((bits & ExponentMask) != ExponentMask || (bits & FractionMask) == 0)
        throw ETuneError(place, NotANaN(std::string(text)));
    return std::bit_cast<float>(bits);
}

// An integer from 0 to 255 given as decimal digits; nullopt for any other text.
std::optional<std::uint8_t> FlagByte(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Builds the document tree from nlohmann's events so that every number with
// a fraction or an exponent is read from its own text straight to float32:
// through a double first, a value half-way between two float32 could round
// differently. Knows the place of every value for its messages.
class TTuneJsonReader final : public nlohmann::json_sax<TReadJson> {
public:
    TReadJson Root;
    std::string Place;
    std::string Problem;

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    // Every integer written with a minus sign comes here, so 0 is "-0": a
    // value of its own, as -0.0 is and as -0 is in CSV, and no flag byte.
    bool number_integer(number_integer_t value) override { return value == 0 ? Add(-0.0) : Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }

    bool number_float(number_float_t, const string_t& raw) override {
        // The lexer writes the locale's decimal point into the number's text.
        std::string text = raw;
        for (char& c : text)
            if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != 'e' && c != 'E') c = '.';
        try {
            return Add(static_cast<double>(StrToFloat32(text, '.')));
        } catch (const EConvertError& error) {
            return Fail(NextPlace(), error.Message());
        }
    }

    bool string(string_t& value) override { return Add(value); }
    bool binary(binary_t&) override { return Fail(NextPlace(), BinaryValue()); }

    bool start_object(std::size_t) override { return Open(TReadJson::object()); }
    bool key(string_t& key) override {
        if (Stack.back().Value->contains(key)) return Fail(Member(Stack.back().Place, key), GivenMoreThanOnce());
        Key = key;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(TReadJson::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::json::exception& error) override {
        // 406: a number beyond even the double range.
        if (error.id == 406)
            return Fail(NextPlace(), OutOfFloatRange(lastToken));
        std::string message = error.what();
        const auto bracket = message.find("] ");
        if (bracket != std::string::npos) message.erase(0, bracket + 2);
        return Fail("", message);
    }

private:
    struct TLevel {
        TReadJson* Value;
        std::string Place;
    };

    std::string NextPlace() const {
        if (Stack.empty()) return "";
        const TLevel& top = Stack.back();
        return top.Value->is_object() ? Member(top.Place, Key) : Element(top.Place, top.Value->size());
    }

    // Puts `value` where the document has reached.
    TReadJson* Put(TReadJson&& value) {
        if (Stack.empty()) {
            Root = std::move(value);
            return &Root;
        }
        TReadJson& top = *Stack.back().Value;
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        TReadJson& slot = top[Key];
        slot = std::move(value);
        return &slot;
    }

    bool Add(TReadJson&& value) {
        Put(std::move(value));
        return true;
    }

    bool Open(TReadJson&& container) {
        if (Stack.size() >= MaxJsonDepth) return Fail(NextPlace(), NestedTooDeeply());
        std::string place = NextPlace();
        TReadJson* value = Put(std::move(container));
        Stack.push_back({value, std::move(place)});
        return true;
    }

    bool Close() {
        Stack.pop_back();
        return true;
    }

    bool Fail(std::string place, std::string problem) {
        Place = std::move(place);
        Problem = std::move(problem);
        return false;
    }

    std::vector<TLevel> Stack;
    std::string Key;
};

std::string Described(const TReadJson& value) {
    switch (value.type()) {
        case TReadJson::value_t::null:
            return NullKind;
        case TReadJson::value_t::boolean:
            return BooleanKind;
        case TReadJson::value_t::string:
            return StringKind;
        case TReadJson::value_t::array:
            return ArrayKind;
        case TReadJson::value_t::object:
            return ObjectKind;
        default:
            return NumberKind;
    }
}

[[noreturn]] void WrongType(const std::string& place, const std::string& expected, const TReadJson& value) {
    throw ETuneError(place, Expected(expected, Described(value)));
}

// A value that is no container as its JSON text ("1.0", "true", "\"1\""),
// a container by its type.
std::string Found(const TReadJson& value) {
    return value.is_structured() ? Described(value) : value.dump();
}

// Whole numbers are converted once, from the exact integer; the others were
// rounded to float32 when they were read.
float JsonFloat(const TReadJson& value) {
    if (value.is_number_unsigned()) return static_cast<float>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return static_cast<float>(value.get<std::int64_t>());
    return static_cast<float>(value.get<double>());
}

float JsonValue(const TReadJson& value, const std::string& place) {
    if (value.is_number()) return JsonFloat(value);
    if (value.is_string()) {
        if (const auto nonFinite = NonFiniteValue(value.get_ref<const std::string&>(), place)) return *nonFinite;
    }
    throw ETuneError(place, ExpectedValue(Found(value)));
}

// Only an integer: 1.0 or true would stand for a byte without being one.
std::uint8_t JsonFlag(const TReadJson& value, const std::string& place) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255)
        return static_cast<std::uint8_t>(value.get<std::uint64_t>());
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= 255)
        return static_cast<std::uint8_t>(value.get<std::int64_t>());
    throw ETuneError(place, ExpectedFlag(Found(value)));
}

void ReadJsonFields(const TReadJson& fields, const std::string& place, TTuneCar& car) {
    if (!fields.is_object()) WrongType(place, ObjectKind, fields);
    for (const auto& [key, value] : fields.items()) {
        const std::string fieldPlace = Member(place, key);
        const auto field = FindField(key);
        if (!field) throw ETuneError(fieldPlace, UnknownField());
        if (*field < ValueFieldCount)
            car.Values[static_cast<std::size_t>(*field)] = JsonValue(value, fieldPlace);
        else
            car.Flags[static_cast<std::size_t>(*field - ValueFieldCount)] = JsonFlag(value, fieldPlace);
    }
}

TTuneCar ReadJsonCar(const TReadJson& value, const std::string& place) {
    if (!value.is_object()) WrongType(place, ObjectKind, value);
    TTuneCar car;
    car.Place = place;
    bool named = false;
    const TReadJson* fields = nullptr;
    for (const auto& [key, member] : value.items()) {
        const std::string memberPlace = Member(place, key);
        if (key == "name" || key == "text") {
            if (!member.is_string()) WrongType(memberPlace, StringKind, member);
            (key == "name" ? car.Name : car.Text) = member.get<std::string>();
            named = named || key == "name";
        } else if (key == "fields") {
            fields = &member;
        } else {
            throw ETuneError(memberPlace, UnknownKey());
        }
    }
    if (!named) throw ETuneError(Member(place, "name"), Missing());
    if (fields == nullptr) throw ETuneError(Member(place, "fields"), Missing());
    ReadJsonFields(*fields, Member(place, "fields"), car);
    return car;
}

// A tune applies by name, so a name listed twice would set a car twice.
void CheckNamesUnique(const TTuneDocument& document, const char* namePlace) {
    std::map<std::string, const TTuneCar*> seen;
    for (const auto& car : document.Cars) {
        const auto [earlier, added] = seen.emplace(car.Name, &car);
        if (!added)
            throw ETuneError(car.Place + namePlace, NameListedTwice(car.Name, earlier->second->Place));
    }
}

// The rows of a CSV tune; a text that breaks the quoting rules is no tune.
std::vector<TCsvRow> CsvRows(std::string_view text) {
    try {
        return ReadCsvRows(text);
    } catch (const ECsvError& error) {
        throw ETuneError(CellPlace(error.Line, static_cast<std::int64_t>(error.Column)), error.Problem);
    }
}

std::string CsvPlace(int line, std::size_t column, const std::string& heading) {
    return HeadedCellPlace(line, static_cast<std::int64_t>(column) + 1, heading);
}

float CsvValue(const std::string& cell, const std::string& place) {
    if (const auto nonFinite = NonFiniteValue(cell, place)) return *nonFinite;
    const std::string expected = ExpectedValue(Quoted(cell));
    // The converter's message quotes the cell, and would end at a NUL in it.
    if (cell.find('\0') != std::string::npos) throw ETuneError(place, expected);
    float value = 0;
    try {
        value = StrToFloat32(cell, '.');
    } catch (const EConvertError& error) {
        throw ETuneError(place, error.Message());
    }
    // The converter reads INF and NAN as well; a tune has texts of its own for these.
    if (!IsFinite(value)) throw ETuneError(place, expected);
    return value;
}

}  // namespace

TTuneDocument ReadTuneDocument(std::string_view text) {
    const std::string_view body = WithoutByteOrderMark(text);
    const auto first = body.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (body[first] == '{' || body[first] == '[')) return ReadTuneJson(body);
    return ReadTuneCsv(body);
}

TTuneDocument ReadTuneJson(std::string_view text) {
    TTuneJsonReader reader;
    const std::string_view body = WithoutByteOrderMark(text);
    if (!TReadJson::sax_parse(body.begin(), body.end(), &reader)) throw ETuneError(reader.Place, reader.Problem);
    const TReadJson& root = reader.Root;
    if (!root.is_object()) WrongType("", RootKind, root);

    // The format first, so that some other JSON document is told so plainly.
    const auto format = root.find("format");
    if (format == root.end()) throw ETuneError("format", FormatMissing(TuneFormat));
    if (!format->is_string() || *format != TuneFormat)
        throw ETuneError("format", Expected(Quoted(TuneFormat), format->dump()));
    const auto version = root.find("version");
    if (version == root.end()) throw ETuneError("version", Missing());
    if (!version->is_number_integer() || *version != TuneVersion)
        throw ETuneError("version", VersionUnread(version->dump(), TuneVersion));
    for (const auto& [key, value] : root.items())
        if (key != "format" && key != "version" && key != "cars") throw ETuneError(key, UnknownKey());
    const auto cars = root.find("cars");
    if (cars == root.end()) throw ETuneError("cars", Missing());
    if (!cars->is_array()) WrongType("cars", ArrayKind, *cars);

    TTuneDocument document;
    for (std::size_t i = 0; i < cars->size(); ++i) document.Cars.push_back(ReadJsonCar((*cars)[i], Element("cars", i)));
    CheckNamesUnique(document, ".name");
    return document;
}

TTuneDocument ReadTuneCsv(std::string_view text) {
    const std::vector<TCsvRow> rows = CsvRows(WithoutByteOrderMark(text));
    if (rows.empty()) throw ETuneError(LinePlace(1), NoHeaderRow());

    // The header: "name", then any of the fields, each once.
    const TCsvRow& header = rows.front();
    std::vector<std::string> headings;
    std::vector<int> fields;
    for (std::size_t column = 0; column < header.Cells.size(); ++column) {
        const std::string heading = header.Cells[column].value_or("");
        const std::string place = CellPlace(header.Line, static_cast<std::int64_t>(column) + 1);
        if (column == 0) {
            if (heading != "name") throw ETuneError(place, Expected(Quoted("name"), Quoted(heading)));
        } else {
            const auto field = FindField(heading);
            if (!field) throw ETuneError(place, UnknownFieldNamed(heading));
            for (std::size_t earlier = 1; earlier < column; ++earlier)
                if (headings[earlier] == heading) throw ETuneError(place, FieldGivenTwice(heading));
            fields.push_back(*field);
        }
        headings.push_back(heading);
    }

    TTuneDocument document;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TCsvRow& row = rows[r];
        if (row.Cells.size() != header.Cells.size())
            throw ETuneError(LinePlace(row.Line), ColumnCount(static_cast<std::int64_t>(row.Cells.size()),
                                                              static_cast<std::int64_t>(header.Cells.size())));
        TTuneCar car;
        car.Place = LinePlace(row.Line);
        if (!row.Cells[0]) throw ETuneError(CsvPlace(row.Line, 0, "name"), Missing());
        car.Name = *row.Cells[0];
        for (std::size_t column = 1; column < row.Cells.size(); ++column) {
            const auto& cell = row.Cells[column];
            if (!cell || cell->empty()) continue;
            const int field = fields[column - 1];
            const std::string place = CsvPlace(row.Line, column, headings[column]);
            if (field < ValueFieldCount) {
                car.Values[static_cast<std::size_t>(field)] = CsvValue(*cell, place);
            } else {
                const auto flag = FlagByte(*cell);
                if (!flag) throw ETuneError(place, ExpectedFlag(Quoted(*cell)));
                car.Flags[static_cast<std::size_t>(field - ValueFieldCount)] = *flag;
            }
        }
        document.Cars.push_back(std::move(car));
    }
    CheckNamesUnique(document, ", column 1 (name)");
    return document;
}

std::string TuneJsonText(const TTuneDocument& document) {
    TJson cars = TJson::array();
    for (const auto& car : document.Cars) {
        TJson fields = TJson::object();
        for (int field = 0; field < FieldCount; ++field) {
            const auto position = static_cast<std::size_t>(field);
            if (field < ValueFieldCount) {
                if (const auto& value = car.Values[position])
                    fields[std::string(FieldName(field))] =
                        IsFinite(*value) ? ValueJson(*value) : TJson(NonFiniteText(*value));
            } else if (car.Flags[position - ValueFieldCount]) {
                fields[std::string(FieldName(field))] = *car.Flags[position - ValueFieldCount];
            }
        }
        cars.push_back({{"name", car.Name}, {"text", car.Text}, {"fields", std::move(fields)}});
    }
    const TJson json = {{"format", TuneFormat}, {"version", TuneVersion}, {"cars", std::move(cars)}};
    return JsonText(json) + "\n";
}

std::string TuneCsvText(const TTuneDocument& document) {
    std::string text = "name";
    for (int field = 0; field < FieldCount; ++field) text += "," + std::string(FieldName(field));
    text += "\r\n";
    for (const auto& car : document.Cars) {
        text += QuotedCsvCell(car.Name);
        for (int field = 0; field < FieldCount; ++field) {
            const auto position = static_cast<std::size_t>(field);
            text += ',';
            if (field < ValueFieldCount) {
                if (const auto& value = car.Values[position])
                    text += IsFinite(*value) ? ShortestFloat32Text(*value) : NonFiniteText(*value);
            } else if (car.Flags[position - ValueFieldCount]) {
                text += std::to_string(*car.Flags[position - ValueFieldCount]);
            }
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace ombrelux
