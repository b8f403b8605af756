/*
 * Builds the starting inputs for fuzzing the tune document readers and the number parser.
 * EveryForm assembles cars with extreme values and awkward names, and the JSON and CSV writers
 * turn them into text, so those seeds follow a change in the written format by themselves. Literal
 * texts are added after them for other spellings, for documents to refuse and for single numbers;
 * these must be edited by hand when the format changes.
 */
#include <bit>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "SeedCorpus.h"
#include "tune/TuneCsv.h"
#include "tune/TuneJson.h"

namespace ombrelux::fuzz {

namespace {

TTuneCar Car(std::string name, float first, float step) {
    TTuneCar car;
    car.Name = std::move(name);
    float value = first;
    for (std::size_t field = 0; field < ValueFieldCount; ++field) {
        car.Values[field] = value;
        value = value * 0.75f + step;
    }
    car.Flags = {std::uint8_t{1}, std::uint8_t{0}};
    return car;
}

// Cars whose values, names and flags between them take every form a
// document can hold.
TTuneDocument EveryForm() {
    TTuneDocument document;
    TTuneCar fordtco = Car("fordtco", 1234.7f, 1.5f);
    fordtco.Text = "Ford T-Co";
    document.AddCar(fordtco);

    TTuneCar odd = Car("taxi, \"yellow\"\r\nline two", 0.1f, -3.25f);
    // The bit_cast entries fix the sign and payload bits of NaNs, which a literal cannot spell.
    // 16777217.0f is stored as 16777216, since float32 has no odd integers above 2^24.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::bit_cast<float>(0xffc00000u),
                            std::bit_cast<float>(0x7f800001u), std::bit_cast<float>(0x7fc0abcdu),
                            std::numeric_limits<float>::denorm_min(), -0.0f, 0.0f, std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            1.2345679e17f, 16777217.0f, 3e9f, 1e-5f, 0.99f, -5.5f};
    // Replaces only the first 18 values; the later fields keep what Car computed.
    for (std::size_t i = 0; i < std::size(values); ++i) odd.Values[i] = values[i];
    odd.Flags = {std::uint8_t{255}, std::uint8_t{2}};
    odd.Text = "tab\there, NUL";
    // Appended on its own because a string built from a literal ends at the first NUL.
    odd.Text.push_back('\0');
    document.AddCar(odd);

    // Some fields left out, a name in other scripts and with a control character.
    TTuneCar sparse;
    // UTF-8 sequences of two, three and four bytes, then the control character 0x7F.
    sparse.Name = "Blackdragon \xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x97\x7F";
    sparse.Values[3] = 42.0f;
    sparse.Values[23] = -1.0f;
    sparse.Flags[1] = std::uint8_t{1};
    document.AddCar(sparse);
    document.AddCar(TTuneCar{});  // a car with an empty name and no fields
    return document;
}

}  // namespace

std::vector<TSeed> TuneSeedCorpus() {
    std::vector<TSeed> seeds;
    // Copies the bytes into the seed, so a temporary string from a writer may be passed as `text`.
    const auto add = [&](std::string name, std::string_view text) {
        seeds.push_back({std::move(name), std::vector<std::uint8_t>(text.begin(), text.end())});
    };

    const TTuneDocument every = EveryForm();
    TTuneDocument one;
    one.AddCar(every.Car(0));
    add("json-every-form", TuneJsonText(every));
    add("csv-every-form", TuneCsvText(every));
    add("json-one-car", TuneJsonText(one));
    add("csv-one-car", TuneCsvText(one));
    add("json-no-cars", TuneJsonText(TTuneDocument{}));
    add("csv-no-cars", TuneCsvText(TTuneDocument{}));
    add("json-byte-order-mark", "\xEF\xBB\xBF" + TuneJsonText(one));
    add("csv-byte-order-mark-and-lf", "\xEF\xBB\xBFname,Weight,RWDonoff\nfordtco,1234.7,1\ntaxi,,\n");
    add("csv-some-fields-any-order", "name,FWDonoff,Gears,Weight\r\n\"a\"\"b\",0,5,-0\r\nc,,1e3,nan:7fc00001\r\n");
    // 1e-46 lies below half the smallest float32 denormal, about 1.4e-45, and so rounds to zero,
    // while 3.4028235e38 is the largest finite float32.
    add("json-compact-with-exponents",
        R"({"format":"ombrelux-tune","version":1,"cars":[{"name":"a","fields":{"Weight":1.5e3,"Gears":5,)"
        R"("HitPoints":-0.0,"TurnRadius":3.4028235e38,"Wheelbase":1e-46,"RWDonoff":0,"FWDonoff":255}}]})");

    // What the readers must refuse.
    add("json-other-format", R"({"format": "other", "version": 1, "cars": []})");
    add("json-version-2", R"({"format": "ombrelux-tune", "version": 2, "cars": []})");
    add("json-name-twice",
        R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "a", "fields": {}}, {"name": "a", "fields": {}}]})");
    add("json-key-twice", R"({"format": "ombrelux-tune", "format": "ombrelux-tune", "version": 1, "cars": []})");
    add("json-value-forms",
        R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "a", "fields": {"Weight": "nan:7f800000",)"
        R"( "Gears": 1e39, "RWDonoff": 256, "FWDonoff": 1.0, "Unknown": true}}]})");
    add("json-nested-deeply", std::string(40, '[') + std::string(40, ']'));
    add("json-cut-short", R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "\u00e9)");
    add("csv-quote-left-open", "name,Weight\r\n\"taxi,1\r\n");
    add("csv-quote-inside-a-cell", "name,Weight\r\nta\"xi,1\r\n");
    add("csv-row-too-short", "name,Weight,Gears\r\ntaxi,1\r\n");
    add("csv-field-twice", "name,Weight,Weight\r\ntaxi,1,2\r\n");
    add("csv-odd-values", "name,Weight,Gears,RWDonoff\r\ntaxi,INF,1e39,-1\r\n");

    // Number texts, for the number parser.
    int numbered = 0;
    // Several sit on rounding edges. 16777217 is halfway between two float32 values, and the
    // 39-digit number is halfway between the largest float32 and 2^128, where rounding to even
    // overflows. 1e-45 rounds up to the smallest denormal.
    for (const char* number : {"1234.7", "-0", "  +.5e-3\t", "3,25", "1e39", "-1e-50", "1e-45", "16777217",
                               "3.4028235e38", "340282356779733661637539395458142568448", "NAN", "-inf", "1e",
                               ".", "0x1p3", "1.5.5", "00000000000000000000000000001e-30"})
        add("number-" + std::to_string(++numbered), number);
    return seeds;
}

}  // namespace ombrelux::fuzz
