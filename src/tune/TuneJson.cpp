#include "tune/TuneJson.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/NumberText.h"
#include "platform/TextCodec.h"
#include "tune/TuneMessages.h"
#include "tune/TuneText.h"
#include "tune/TuneValueText.h"

namespace ombrelux {

namespace {

using namespace TuneProblem;

// A value as read: numbers with a fraction or an exponent are already
// rounded to float32 (held exactly in the double), whole numbers are integers.
// Containers are never held: one stands for itself empty.
using TReadJson = nlohmann::ordered_json;

// The tune's shape is four levels deep; anything far deeper is no tune.
constexpr std::size_t MaxJsonDepth = 32;

std::string Member(const std::string& place, std::string_view key) {
    return place.empty() ? std::string(key) : place + "." + std::string(key);
}

std::string Element(const std::string& place, std::size_t index) { return place + "[" + std::to_string(index) + "]"; }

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
        if (!top.Keys.insert(key).second) return Fail(Member(top.Place, key), GivenMoreThanOnce());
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
        Document.CheckNamesUnique(".name");
        return std::move(Document);
    }

private:
    struct TLevel {
        bool Object = false;
        TRole Role = TRole::Other;
        std::string Place;
        std::size_t Count = 0;  // the values in it so far
        std::unordered_set<std::string> Keys;  // to find a key given twice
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
        if (!value.is_object()) {
            CarFault = ETuneError(Element(top.Place, top.Count), Expected(ObjectKind, Described(value)));
            return;
        }
        Car = TTuneCar{};
        Car.Place = {TTunePlace::TKind::Element, static_cast<std::uint32_t>(top.Count)};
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
                Car.Values[static_cast<std::size_t>(*Field)] = JsonValue(value, place);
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
            CarFault = ETuneError(Member(Car.Place.Text(), "name"), Missing());
        else if (!FieldsGiven)
            CarFault = ETuneError(Member(Car.Place.Text(), "fields"), Missing());
        else if (FieldsFault)
            CarFault = FieldsFault;
        else
            Document.AddCar(Car);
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
        level.Keys.clear();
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

}  // namespace

TTuneDocument ReadTuneJson(std::string_view text) {
    text = WithoutByteOrderMark(text);
    TTuneJsonReader reader;
    if (!TReadJson::sax_parse(text.begin(), text.end(), &reader)) throw ETuneError(reader.Place, reader.Problem);
    return reader.Result();
}

std::string TuneJsonText(const TTuneDocument& document) {
    TJson cars = TJson::array();
    for (std::size_t index = 0; index < document.CarCount(); ++index) {
        const TTuneCar car = document.Car(index);
        TJson fields = TJson::object();
        for (std::size_t field = 0; field < car.Values.size(); ++field) {
            if (const auto& value = car.Values[field])
                fields[std::string(FieldName(static_cast<int>(field)))] =
                    IsFinite(*value) ? ValueJson(*value) : TJson(NonFiniteText(*value));
        }
        for (std::size_t flag = 0; flag < car.Flags.size(); ++flag) {
            if (car.Flags[flag])
                fields[std::string(FieldName(static_cast<int>(ValueFieldCount + flag)))] = *car.Flags[flag];
        }
        cars.push_back({{"name", car.Name}, {"text", car.Text}, {"fields", std::move(fields)}});
    }
    const TJson json = {{"format", TuneFormat}, {"version", TuneVersion}, {"cars", std::move(cars)}};
    return JsonText(json) + "\n";
}

}  // namespace ombrelux
