#include "tune/TuneDocument.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/NumberText.h"
#include "platform/TextCodec.h"
#include "tune/CsvReader.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"

namespace ombrelux {

ETuneError::ETuneError(const std::string& place, const std::string& problem)
    : Exception(EscapeControls(TuneProblem::AtPlace(place, problem))) {}

namespace {

using namespace TuneProblem;

// A value as read: numbers with a fraction or an exponent are already
// rounded to float32 (held exactly in the double), whole numbers are integers.
// Containers are never held: one stands for itself empty.
using TReadJson = nlohmann::ordered_json;

// The tune's shape is four levels deep; anything far deeper is no tune.
constexpr std::size_t MaxJsonDepth = 32;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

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

// A tune applies by name, so a name listed twice would set a car twice: the
// first car, in the order of the document, whose name an earlier car has is
// refused, naming the earliest. The cars are sorted by a hash of their names
// (8 bytes a car), and only those of one hash by the names themselves.
void CheckNamesUnique(const TTuneDocument& document, const char* namePlace) {
    const auto& cars = document.Cars;
    const auto indexOf = [](std::uint64_t entry) { return static_cast<std::size_t>(entry & 0xffffffffu); };
    std::vector<std::uint64_t> order;  // the hash in the high half, the car's index in the low
    order.reserve(cars.size());
    for (std::size_t index = 0; index < cars.size(); ++index) {
        const std::size_t hash = std::hash<std::string>{}(cars[index].Name);
        order.push_back(std::uint64_t{static_cast<std::uint32_t>(hash ^ (hash >> 32))} << 32 | index);
    }
    std::sort(order.begin(), order.end());
    std::optional<std::pair<std::size_t, std::size_t>> repeated;  // a car, and the earliest of its name
    for (auto run = order.begin(); run != order.end();) {
        const auto runEnd =
            std::find_if(run, order.end(), [&](std::uint64_t entry) { return entry >> 32 != *run >> 32; });
        if (runEnd - run > 1) {
            // By name, and cars of one name in the order of the document.
            std::sort(run, runEnd, [&](std::uint64_t a, std::uint64_t b) {
                const int compared = cars[indexOf(a)].Name.compare(cars[indexOf(b)].Name);
                return compared != 0 ? compared < 0 : a < b;
            });
            for (auto first = run; first != runEnd;) {
                const auto next = std::find_if(first + 1, runEnd, [&](std::uint64_t entry) {
                    return cars[indexOf(entry)].Name != cars[indexOf(*first)].Name;
                });
                if (next - first > 1 && (!repeated || indexOf(first[1]) < repeated->first))
                    repeated = {indexOf(first[1]), indexOf(*first)};
                first = next;
            }
        }
        run = runEnd;
    }
    if (repeated) {
        const TTuneCar& car = cars[repeated->first];
        throw ETuneError(car.Place + namePlace, NameListedTwice(car.Name, cars[repeated->second].Place));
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

// The keys of one object so far, to find a key given twice. The keys stand
// in one text; past a few, a hash table finds them: an object of a hostile
// document may hold millions of keys of a few bytes each.
class TKeySet {
public:
    // False when `key` is in the set already.
    bool Add(std::string_view key) {
        if (Slots.empty()) {
            for (std::size_t i = 0; i < Ends.size(); ++i)
                if (Key(i) == key) return false;
        } else {
            for (std::size_t slot = Home(key); Slots[slot] != 0; slot = (slot + 1) & (Slots.size() - 1))
                if (Key(Slots[slot] - 1) == key) return false;
        }
        Text += key;
        Ends.push_back(Text.size());
        if (Ends.size() > ScannedKeys && Ends.size() * 2 > Slots.size())
            Rehash(std::max(FirstTableSize, Slots.size() * 2));
        else if (!Slots.empty())
            Place(Ends.size() - 1);
        return true;
    }

    // Keeps the room taken, for the next object at the same depth.
    void Clear() {
        Text.clear();
        Ends.clear();
        Slots.clear();
    }

private:
    static constexpr std::size_t ScannedKeys = 8;
    static constexpr std::size_t FirstTableSize = 64;

    std::string_view Key(std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : Ends[index - 1];
        return std::string_view(Text).substr(begin, Ends[index] - begin);
    }

    std::size_t Home(std::string_view key) const { return std::hash<std::string_view>{}(key) & (Slots.size() - 1); }

    void Place(std::size_t index) {
        std::size_t slot = Home(Key(index));
        while (Slots[slot] != 0) slot = (slot + 1) & (Slots.size() - 1);
        Slots[slot] = static_cast<std::uint32_t>(index + 1);
    }

    void Rehash(std::size_t size) {
        Slots.assign(size, 0);
        for (std::size_t index = 0; index < Ends.size(); ++index) Place(index);
    }

    std::string Text;
    std::vector<std::size_t> Ends;
    std::vector<std::uint32_t> Slots;  // a key's index + 1; 0 is free
};

// What a value of a JSON tune is to the reader.
enum class TRole {
    Root,    // the document, an object
    Echoed,  // "format" or "version" and all inside it: its JSON text may be quoted
    Cars,
    Car,
    Fields,
    Other,   // checked only: its syntax, its keys given once, its depth
};

// Reads a JSON tune from nlohmann's events into its cars as they come. Every
// number with a fraction or an exponent is read from its own text straight
// to float32: through a double first, a value half-way between two float32
// could round differently. A value no car can take is kept as the fault it
// is, the first of each kind; the text is read on to its end, as a syntax
// fault further on is told before it. Knows the place of every value for
// its messages.
class TTuneJsonReader final : public nlohmann::json_sax<TReadJson> {
public:
    std::string Place;
    std::string Problem;

    bool null() override { return Take(TReadJson(nullptr)); }
    bool boolean(bool value) override { return Take(TReadJson(value)); }
    // Every integer written with a minus sign comes here, so 0 is "-0": a
    // value of its own, as -0.0 is and as -0 is in CSV, and no flag byte.
    bool number_integer(number_integer_t value) override {
        return value == 0 ? Take(TReadJson(-0.0)) : Take(TReadJson(value));
    }
    bool number_unsigned(number_unsigned_t value) override { return Take(TReadJson(value)); }

    bool number_float(number_float_t, const string_t& raw) override {
        // The lexer writes the locale's decimal point into the number's text.
        std::string text = raw;
        for (char& c : text)
            if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != 'e' && c != 'E') c = '.';
        try {
            return Take(TReadJson(static_cast<double>(StrToFloat32(text, '.'))));
        } catch (const EConvertError& error) {
            return Fail(NextPlace(), error.Message());
        }
    }

    bool string(string_t& value) override {
        if (Depth > 0 && Top().Role == TRole::Car && (Key == "name" || Key == "text")) {
            (Key == "name" ? Car.Name : Car.Text) = value;
            Named = Named || Key == "name";
            ++Top().Count;
            return true;
        }
        return Take(TReadJson(value));
    }
    bool binary(binary_t&) override { return Fail(NextPlace(), BinaryValue()); }

    bool start_object(std::size_t) override { return Open(TReadJson::object()); }
    bool key(string_t& key) override {
        TLevel& top = Top();
        if (!top.Keys.Add(key)) return Fail(Member(top.Place, key), GivenMoreThanOnce());
        Key = key;
        if (top.Role == TRole::Root && !UnknownRootKey && key != "format" && key != "version" && key != "cars")
            UnknownRootKey = key;
        if (top.Role == TRole::Fields) Field = FindField(key);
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

    // The document read, or the fault told first.
    TTuneDocument Result() {
        if (RootFault) throw *RootFault;
        // The format first, so that some other JSON document is told so plainly.
        if (!Format) throw ETuneError("format", FormatMissing(TuneFormat));
        if (!FormatRight) throw ETuneError("format", Expected(Quoted(TuneFormat), ShownText(*Format)));
        if (!Version) throw ETuneError("version", Missing());
        if (!VersionRight) throw ETuneError("version", VersionUnread(*Version, TuneVersion));
        if (UnknownRootKey) throw ETuneError(*UnknownRootKey, UnknownKey());
        if (!CarsKind) throw ETuneError("cars", Missing());
        if (*CarsKind != ArrayKind) throw ETuneError("cars", Expected(ArrayKind, *CarsKind));
        if (CarFault) throw *CarFault;
        CheckNamesUnique(Document, ".name");
        return std::move(Document);
    }

private:
    struct TLevel {
        bool Object = false;
        TRole Role = TRole::Other;
        std::string Place;
        std::size_t Count = 0;  // the values in it so far
        TKeySet Keys;
    };

    TLevel& Top() { return Levels[Depth - 1]; }

    std::string NextPlace() {
        if (Depth == 0) return "";
        const TLevel& top = Top();
        return top.Object ? Member(top.Place, Key) : Element(top.Place, top.Count);
    }

    // Takes a value where the document has reached: the value itself when it
    // is no container, an empty one of its type when it opens one.
    bool Take(const TReadJson& value) {
        Opened = TRole::Other;
        if (Depth == 0) {
            if (value.is_object())
                Opened = TRole::Root;
            else
                RootFault = ETuneError("", Expected(RootKind, Described(value)));
            return true;
        }
        TLevel& top = Top();
        switch (top.Role) {
            case TRole::Root:
                TakeRootMember(value);
                break;
            case TRole::Echoed:
                Echo(value, top);
                break;
            case TRole::Cars:
                TakeCar(value, top);
                break;
            case TRole::Car:
                TakeCarMember(value, top);
                break;
            case TRole::Fields:
                TakeField(value, top);
                break;
            case TRole::Other:
                break;
        }
        ++top.Count;
        return true;
    }

    void TakeRootMember(const TReadJson& value) {
        if (Key == "format") {
            FormatRight = value.is_string() && value == TuneFormat;
            StartEcho(value, Format.emplace());
        } else if (Key == "version") {
            VersionRight = value.is_number_integer() && value == TuneVersion;
            StartEcho(value, Version.emplace());
        } else if (Key == "cars") {
            CarsKind = Described(value);
            if (value.is_array()) Opened = TRole::Cars;
        }
    }

    // The JSON text of a value, as the message quotes it (TReadJson::dump()),
    // written as the value comes.
    void StartEcho(const TReadJson& value, std::string& text) {
        if (!value.is_structured()) {
            text = value.dump();
            return;
        }
        text = value.is_object() ? "{" : "[";
        EchoText = &text;
        Opened = TRole::Echoed;
    }

    void Echo(const TReadJson& value, const TLevel& top) {
        std::string& text = *EchoText;
        if (top.Count > 0) text += ',';
        if (top.Object) text += TReadJson(Key).dump() + ':';
        if (value.is_structured()) {
            text += value.is_object() ? '{' : '[';
            Opened = TRole::Echoed;
        } else {
            text += value.dump();
        }
    }

    void TakeCar(const TReadJson& value, const TLevel& top) {
        if (CarFault) return;
        std::string place = Element(top.Place, top.Count);
        if (!value.is_object()) {
            CarFault = ETuneError(place, Expected(ObjectKind, Described(value)));
            return;
        }
        Car = TTuneCar{};
        Car.Place = std::move(place);
        Named = false;
        FieldsGiven = false;
        MemberFault.reset();
        FieldsFault.reset();
        Opened = TRole::Car;
    }

    void TakeCarMember(const TReadJson& value, const TLevel& top) {
        if (Key == "fields") {
            FieldsGiven = true;
            if (value.is_object())
                Opened = TRole::Fields;
            else
                FieldsFault = ETuneError(Member(top.Place, Key), Expected(ObjectKind, Described(value)));
        } else if (!MemberFault) {
            // A name or a text that is a string came through string().
            const bool named = Key == "name" || Key == "text";
            MemberFault = ETuneError(Member(top.Place, Key),
                                     named ? Expected(StringKind, Described(value)) : UnknownKey());
        }
    }

    void TakeField(const TReadJson& value, const TLevel& top) {
        if (FieldsFault) return;
        const std::string place = Member(top.Place, Key);
        if (!Field) {
            FieldsFault = ETuneError(place, UnknownField());
            return;
        }
        try {
            if (*Field < ValueFieldCount)
                Car.Values.Set(static_cast<std::size_t>(*Field), JsonValue(value, place));
            else
                Car.Flags[static_cast<std::size_t>(*Field - ValueFieldCount)] = JsonFlag(value, place);
        } catch (const ETuneError& error) {
            FieldsFault = error;
        }
    }

    // A car's faults in the order a reader of the whole car would find them:
    // its members in turn, then its name and fields missing, then its fields in turn.
    void EndCar() {
        if (CarFault) return;
        if (MemberFault)
            CarFault = MemberFault;
        else if (!Named)
            CarFault = ETuneError(Member(Car.Place, "name"), Missing());
        else if (!FieldsGiven)
            CarFault = ETuneError(Member(Car.Place, "fields"), Missing());
        else if (FieldsFault)
            CarFault = FieldsFault;
        else
            Document.Cars.push_back(std::move(Car));
    }

    bool Open(const TReadJson& container) {
        if (Depth >= MaxJsonDepth) return Fail(NextPlace(), NestedTooDeeply());
        std::string place = NextPlace();
        Take(container);
        if (Depth == Levels.size()) Levels.emplace_back();
        TLevel& level = Levels[Depth++];
        level.Object = container.is_object();
        level.Role = Opened;
        level.Place = std::move(place);
        level.Count = 0;
        level.Keys.Clear();
        return true;
    }

    bool Close() {
        const TLevel& level = Top();
        if (level.Role == TRole::Echoed) *EchoText += level.Object ? '}' : ']';
        if (level.Role == TRole::Car) EndCar();
        --Depth;
        return true;
    }

    bool Fail(std::string place, std::string problem) {
        Place = std::move(place);
        Problem = std::move(problem);
        return false;
    }

    // The open containers, outermost first; the levels past Depth are kept
    // for their room.
    std::vector<TLevel> Levels;
    std::size_t Depth = 0;
    std::string Key;           // the last key read
    std::optional<int> Field;  // the field that Key names, in "fields"
    TRole Opened = TRole::Other;  // what the value taken last opens, when it is a container

    std::optional<ETuneError> RootFault;
    std::optional<std::string> Format;  // the JSON text of each, once given
    std::optional<std::string> Version;
    bool FormatRight = false;
    bool VersionRight = false;
    std::string* EchoText = nullptr;
    std::optional<std::string> UnknownRootKey;  // the first
    std::optional<std::string> CarsKind;        // what "cars" is, once given

    TTuneCar Car;  // the car being read
    bool Named = false;
    bool FieldsGiven = false;
    std::optional<ETuneError> MemberFault;
    std::optional<ETuneError> FieldsFault;
    std::optional<ETuneError> CarFault;  // the first car that is none
    TTuneDocument Document;
};

// A CSV tune read row by row as the rows come. A fault in the header or in a
// row is kept, and told once the whole text has been read without a fault of
// the quoting rules.
class TTuneCsvReader {
public:
    void Take(TCsvRow& row) {
        if (Fault) return;
        try {
            if (!HeaderRead) {
                ReadHeader(row);
                HeaderRead = true;
            } else {
                ReadCar(row);
            }
        } catch (const ETuneError& error) {
            Fault = error;
        }
    }

    TTuneDocument Result() {
        if (!HeaderRead && !Fault) throw ETuneError(LinePlace(1), NoHeaderRow());
        if (Fault) throw *Fault;
        CheckNamesUnique(Document, ", column 1 (name)");
        return std::move(Document);
    }

private:
    // The header: "name", then any of the fields, each once.
    void ReadHeader(const TCsvRow& header) {
        for (std::size_t column = 0; column < header.Cells.size(); ++column) {
            const std::string heading = header.Cells[column].value_or("");
            const std::string place = CellPlace(header.Line, static_cast<std::int64_t>(column) + 1);
            if (column == 0) {
                if (heading != "name") throw ETuneError(place, Expected(Quoted("name"), Quoted(heading)));
            } else {
                const auto field = FindField(heading);
                if (!field) throw ETuneError(place, UnknownFieldNamed(heading));
                for (std::size_t earlier = 1; earlier < column; ++earlier)
                    if (Headings[earlier] == heading) throw ETuneError(place, FieldGivenTwice(heading));
                Fields.push_back(*field);
            }
            Headings.push_back(heading);
        }
    }

    void ReadCar(TCsvRow& row) {
        if (row.Cells.size() != Headings.size())
            throw ETuneError(LinePlace(row.Line), ColumnCount(static_cast<std::int64_t>(row.Cells.size()),
                                                              static_cast<std::int64_t>(Headings.size())));
        TTuneCar car;
        car.Place = LinePlace(row.Line);
        if (!row.Cells[0]) throw ETuneError(CsvPlace(row.Line, 0, "name"), Missing());
        car.Name = std::move(*row.Cells[0]);
        for (std::size_t column = 1; column < row.Cells.size(); ++column) {
            const auto& cell = row.Cells[column];
            if (!cell || cell->empty()) continue;
            const int field = Fields[column - 1];
            const std::string place = CsvPlace(row.Line, column, Headings[column]);
            if (field < ValueFieldCount) {
                car.Values.Set(static_cast<std::size_t>(field), CsvValue(*cell, place));
            } else {
                const auto flag = FlagByte(*cell);
                if (!flag) throw ETuneError(place, ExpectedFlag(Quoted(*cell)));
                car.Flags[static_cast<std::size_t>(field - ValueFieldCount)] = *flag;
            }
        }
        Document.Cars.push_back(std::move(car));
    }

    bool HeaderRead = false;
    std::vector<std::string> Headings;
    std::vector<int> Fields;  // the field of each column after the first
    std::optional<ETuneError> Fault;
    TTuneDocument Document;
};

// Reads an input a character at a time, and a block at a time beneath.
class TCursor {
public:
    explicit TCursor(TTuneInput& input) : Input(input) {}

    bool AtEnd() {
        while (Position == Block.size()) {
            if (Ended) return true;
            Block = Input.NextBlock();
            Position = 0;
            Ended = Block.empty();
        }
        return false;
    }
    // Only when not AtEnd().
    char Peek() const { return Block[Position]; }
    char Take() { return Block[Position++]; }

    // The rest of the block, or the next one; empty at the end.
    std::string_view TakeBlock() {
        if (AtEnd()) return {};
        const std::string_view rest = Block.substr(Position);
        Position = Block.size();
        return rest;
    }

private:
    TTuneInput& Input;
    std::string_view Block;
    std::size_t Position = 0;
    bool Ended = false;
};

// The characters of a cursor as the input iterator nlohmann's parser reads;
// one made without a cursor is the end.
class TJsonChars {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    TJsonChars() = default;
    explicit TJsonChars(TCursor& cursor) : Cursor(&cursor) {}

    char operator*() const { return Cursor->Peek(); }
    TJsonChars& operator++() {
        Cursor->Take();
        return *this;
    }
    bool operator==(const TJsonChars& other) const { return AtEnd() == other.AtEnd(); }

private:
    bool AtEnd() const { return Cursor == nullptr || Cursor->AtEnd(); }

    TCursor* Cursor = nullptr;
};

// The bytes a reader looked at and set aside, then the rest of the input.
class TResumedInput final : public TTuneInput {
public:
    TResumedInput(std::string head, TCursor& rest) : Head(std::move(head)), Rest(rest) {}

    std::string_view NextBlock() override {
        if (!HeadGiven) {
            HeadGiven = true;
            if (!Head.empty()) return Head;
        }
        return Rest.TakeBlock();
    }

private:
    std::string Head;
    bool HeadGiven = false;
    TCursor& Rest;
};

// The whole of a text in memory as one block.
class TTextInput final : public TTuneInput {
public:
    explicit TTextInput(std::string_view text) : Text(text) {}

    std::string_view NextBlock() override { return std::exchange(Text, std::string_view()); }

private:
    std::string_view Text;
};

// Takes a UTF-8 byte order mark from the start of `cursor`. The bytes of one
// begun and not finished belong to the text and are returned.
std::string TakeByteOrderMark(TCursor& cursor) {
    std::string taken;
    while (taken.size() < ByteOrderMark.size() && !cursor.AtEnd() && cursor.Peek() == ByteOrderMark[taken.size()])
        taken += cursor.Take();
    if (taken == ByteOrderMark) taken.clear();
    return taken;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

TTuneValues::TTuneValues(const TTuneValues& other)
    : Numbers(other.Numbers ? std::make_unique<std::array<float, ValueFieldCount>>(*other.Numbers) : nullptr),
      Given(other.Given) {}

TTuneValues& TTuneValues::operator=(const TTuneValues& other) {
    if (this != &other) *this = TTuneValues(other);
    return *this;
}

std::optional<float> TTuneValues::operator[](std::size_t field) const {
    if ((Given >> field & 1) == 0) return std::nullopt;
    return (*Numbers)[field];
}

void TTuneValues::Set(std::size_t field, std::optional<float> value) {
    const std::uint32_t bit = std::uint32_t{1} << field;
    if (!value) {
        Given &= ~bit;
        return;
    }
    if (!Numbers) Numbers = std::make_unique<std::array<float, ValueFieldCount>>();
    (*Numbers)[field] = *value;
    Given |= bit;
}

bool operator==(const TTuneValues& a, const TTuneValues& b) {
    for (std::size_t field = 0; field < ValueFieldCount; ++field)
        if (a[field] != b[field]) return false;
    return true;
}

TTuneDocument ReadTuneDocument(TTuneInput& input) {
    TCursor cursor(input);
    std::string head = TakeByteOrderMark(cursor);
    bool json = false;
    if (head.empty()) {
        while (!cursor.AtEnd() && IsBlank(cursor.Peek())) head += cursor.Take();
        json = !cursor.AtEnd() && (cursor.Peek() == '{' || cursor.Peek() == '[');
    }
    TResumedInput body(std::move(head), cursor);
    return json ? ReadTuneJson(body) : ReadTuneCsv(body);
}

TTuneDocument ReadTuneJson(TTuneInput& input) {
    TCursor start(input);
    TResumedInput body(TakeByteOrderMark(start), start);
    TCursor cursor(body);
    TTuneJsonReader reader;
    if (!TReadJson::sax_parse(TJsonChars(cursor), TJsonChars(), &reader))
        throw ETuneError(reader.Place, reader.Problem);
    return reader.Result();
}

TTuneDocument ReadTuneCsv(TTuneInput& input) {
    TCursor start(input);
    TResumedInput body(TakeByteOrderMark(start), start);
    TTuneCsvReader reader;
    TCsvReader rows([&](TCsvRow& row) { reader.Take(row); });
    try {
        for (std::string_view block = body.NextBlock(); !block.empty(); block = body.NextBlock()) rows.Read(block);
        rows.Finish();
    } catch (const ECsvError& error) {
        throw ETuneError(CellPlace(error.Line, static_cast<std::int64_t>(error.Column)), error.Problem);
    }
    return reader.Result();
}

TTuneDocument ReadTuneDocument(std::string_view text) {
    TTextInput input(text);
    return ReadTuneDocument(input);
}

TTuneDocument ReadTuneJson(std::string_view text) {
    TTextInput input(text);
    return ReadTuneJson(input);
}

TTuneDocument ReadTuneCsv(std::string_view text) {
    TTextInput input(text);
    return ReadTuneCsv(input);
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
