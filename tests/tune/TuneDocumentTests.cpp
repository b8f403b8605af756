/*
 * Tests tune documents in both their text forms, JSON and CSV, which ReadTuneDocument tells apart
 * from the text alone. Some tests write a document with TuneJsonText or TuneCsvText and read it
 * back, with DocumentOf and ExpectSameBits for the round trip; others give the reader hand-written
 * text. Pieces and Outcome serve the comparison of a text read in blocks with the same text read
 * whole, where a fault has to come out in the same words as well.
 */
#include "tune/TuneDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tune/TuneCsv.h"
#include "tune/TuneImport.h"
#include "tune/TuneJson.h"

namespace ombrelux {
namespace {

// Comparing floats with == would call a NaN different from itself and -0.0 the same as 0.0;
// comparing the bits does neither.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Cars of 24 values each, the values in order, the flags taking every byte.
TTuneDocument DocumentOf(const std::vector<float>& values) {
    TTuneDocument document;
    for (std::size_t first = 0; first < values.size(); first += ValueFieldCount) {
        const auto car = first / ValueFieldCount;
        TTuneCar tune;
        tune.Name = "car" + std::to_string(car);
        // The casts keep the low byte, so car 256 starts again at 0 and 255; from 256 cars on,
        // both flags have taken every byte value.
        tune.Flags = {static_cast<std::uint8_t>(car), static_cast<std::uint8_t>(255 - car)};
        // The last car may run short: 25 values make two cars, the second with only its first
        // field set.
        for (std::size_t i = first; i < values.size() && i < first + ValueFieldCount; ++i)
            tune.Values[i - first] = values[i];
        document.AddCar(tune);
    }
    return document;
}

// An ASSERT leaves only this function, which therefore has to return void; the caller goes on to
// its next format after a failure here.
void ExpectSameBits(const TTuneDocument& read, const TTuneDocument& written, const std::string& format) {
    // The loop indexes both documents by the written count, so a shorter result must stop here.
    ASSERT_EQ(read.CarCount(), written.CarCount()) << format;
    for (std::size_t car = 0; car < written.CarCount(); ++car) {
        EXPECT_EQ(read.Car(car).Name, written.Car(car).Name) << format;
        EXPECT_EQ(read.Car(car).Flags, written.Car(car).Flags) << format;
        for (std::size_t field = 0; field < ValueFieldCount; ++field) {
            const auto expected = written.Car(car).Values[field];
            const auto actual = read.Car(car).Values[field];
            // A field left empty has to come back empty, and the comparison below may dereference
            // both sides only once this holds.
            ASSERT_EQ(actual.has_value(), expected.has_value()) << format << " car " << car << " field " << field;
            if (expected) {
                ASSERT_EQ(Bits(*actual), Bits(*expected))
                    << format << " car " << car << " field " << field << ": " << *expected;
            }
        }
    }
}

// Every float32 written goes back to the same bits, whatever the pattern:
// random ones (NaNs of random payloads among them), and the edges of the format.
TEST(TuneDocumentTest, EveryFloat32RoundTripsBitExactInJsonAndCsv) {
    // Among the edges, 16777216 is 2^24, from where on float32 holds only even integers, and
    // 9.223372e18 is 2^63 with 9.2233715e18 the float just below it. The smallest normal and
    // subnormal values and both ends of the range are here too.
    std::vector<float> values = {
        0.0f,
        -0.0f,
        1.0f,
        -1.0f,
        0.1f,
        3.7f,
        1234.7f,
        1.0000637f,
        123456792.0f,
        16777216.0f,
        16777218.0f,
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        1e20f,
        9.2233715e18f,
        9.223372e18f,
        1e-7f,
    };
    // Given as bits because literals cannot tell these apart: the two infinities, then quiet and
    // signalling NaNs of both signs, with payloads at the ends of their range.
    for (const std::uint32_t bits : {0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u, 0x7f800001u, 0xff800001u,
                                     0x7fbfffffu, 0x7fffffffu, 0xffffffffu, 0x7fc00001u})
        values.push_back(std::bit_cast<float>(bits));
    // The fixed seed gives the same values on each run, so a car and field named in a failure can
    // be found again. The list is filled up to 96000 values, which DocumentOf turns into 4000 full
    // cars.
    std::mt19937 random(20240531);
    while (values.size() < 24 * 4000) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    const TTuneDocument document = DocumentOf(values);
    ExpectSameBits(ReadTuneDocument(TuneJsonText(document)), document, "JSON");
    ExpectSameBits(ReadTuneDocument(TuneCsvText(document)), document, "CSV");
}

// JSON has no number for a NaN or an infinity, so these stand there as strings. Plain NaN means
// the pattern 7fc00000 alone; a NaN of other bits, such as ffc00000, is written as nan: and its
// eight hex digits, or its sign and payload would be lost.
TEST(TuneDocumentTest, ValuesAreWrittenAsTheShortestDecimalOrTheirText) {
    const struct {
        std::uint32_t Bits;
        const char* Json;
        const char* Csv;
    } cases[] = {
        {Bits(3.7f), "3.7", "3.7"},
        {Bits(0.1f), "0.1", "0.1"},
        {Bits(1500.0f), "1500", "1500"},
        {Bits(-2.25f), "-2.25", "-2.25"},
        // A double in between would print 1.0000637000000001.
        {Bits(1.0000637f), "1.0000637", "1.0000637"},
        // Stored as 123456790519087104.
        {Bits(1.2345679e17f), "123456790000000000", "1.2345679e+17"},
        {0x80000000, "-0.0", "-0"},
        {0x7fc00000, R"("NaN")", "NaN"},
        {0x7f800000, R"("Infinity")", "Infinity"},
        {0xff800000, R"("-Infinity")", "-Infinity"},
        {0xffc00000, R"("nan:ffc00000")", "nan:ffc00000"},
        {0x7f800001, R"("nan:7f800001")", "nan:7f800001"},
        {0x7fc0abcd, R"("nan:7fc0abcd")", "nan:7fc0abcd"},
    };
    for (const auto& c : cases) {
        TTuneDocument document;
        TTuneCar car;
        car.Name = "a";
        car.Values[0] = std::bit_cast<float>(c.Bits);
        document.AddCar(car);
        const std::string json = TuneJsonText(document);
        // Weight is the only field set, so a line break follows its value directly; matching it
        // keeps 0.1 from passing for a longer number that starts the same way.
        EXPECT_NE(json.find("\"Weight\": " + std::string(c.Json) + "\n"), std::string::npos) << json;
        const std::string csv = TuneCsvText(document);
        // The value is the first after the quoted name, and the comma behind it ends the match as
        // the line break does in JSON.
        EXPECT_NE(csv.find("\r\n\"a\"," + std::string(c.Csv) + ","), std::string::npos) << csv;
    }
}

// A hand-written tune may give the forms export writes, in either format,
// hex digits of either case.
TEST(TuneDocumentTest, ValueTextsAndFlagBytesAreReadToTheirBits) {
    const auto json = ReadTuneDocument(
        R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "a", "fields": {"Weight": "nan:FFC0ABCD",)"
        R"( "HitPoints": "NaN", "TurnRadius": "-Infinity", "Wheelbase": -0.0, "RWDonoff": 255, "FWDonoff": 0}}]})");
    const auto csv = ReadTuneDocument(
        "name,Weight,HitPoints,TurnRadius,Wheelbase,RWDonoff,FWDonoff\r\na,nan:FFC0ABCD,NaN,-Infinity,-0,255,0\r\n");
    // Both texts describe the same car, so one set of checks holds for the two formats.
    for (const auto* document : {&json, &csv}) {
        ASSERT_EQ(document->CarCount(), 1u);
        const TTuneCar car = document->Car(0);
        EXPECT_EQ(Bits(*car.Values[0]), 0xffc0abcdu);
        // The word NaN reads to the very pattern that is written as plain NaN.
        EXPECT_EQ(Bits(*car.Values[1]), 0x7fc00000u);
        EXPECT_EQ(Bits(*car.Values[2]), 0xff800000u);
        EXPECT_EQ(Bits(*car.Values[3]), 0x80000000u);
        EXPECT_EQ(car.Flags[RWDFlag], 255);
        EXPECT_EQ(car.Flags[FWDFlag], 0);
    }
}

// 1 + 2^-24 lies half-way between the float32 1 and the next one up; a text
// a hair above it is the next one up, while a double in between would hold
// the half-way value itself and round to even, down to 1.
TEST(TuneDocumentTest, NumbersAreReadStraightToFloat32) {
    // The half-way value has 24 decimals and ends in 0625; this text adds a 1 in the 25th, more
    // than a double can hold apart from it.
    const std::string aboveHalfway = "1.0000000596046447753906251";
    const auto json =
        ReadTuneDocument(R"({"format": "ombrelux-tune", "version": 1, "cars": [{"name": "a", "fields": {"Weight": )" +
                         aboveHalfway + R"(, "HitPoints": 16777217, "Gears": 1e0}}]})");
    EXPECT_EQ(Bits(*json.Car(0).Values[0]), 0x3f800001u);
    // 16777217 is 2^24 + 1, half-way between the floats 16777216 and 16777218; the tie goes to the
    // even mantissa, which is the lower one here.
    EXPECT_EQ(*json.Car(0).Values[1], 16777216.0f);
    // Gears is the tenth value field, hence index 9; a number in exponent form is accepted for it.
    EXPECT_EQ(*json.Car(0).Values[9], 1.0f);
    const auto csv = ReadTuneDocument("name,Weight\r\na," + aboveHalfway + "\r\n");
    EXPECT_EQ(Bits(*csv.Car(0).Values[0]), 0x3f800001u);
}

TEST(TuneDocumentTest, CsvQuotesNamesAndReadsThemBack) {
    TTuneDocument document;
    // The names have to differ from each other, because the reader refuses a car listed twice. The
    // empty name is allowed and must survive as well.
    for (const char* name : {"plain", "com,ma", "quo\"te", "line\r\nbreak", " blanks ", ""}) {
        TTuneCar car;
        car.Name = name;
        car.Values[0] = 1.5f;
        document.AddCar(car);
    }
    const std::string csv = TuneCsvText(document);
    // Cutting at the first CRLF is sound because the header holds no quoted line break, whereas
    // one of the names further down does.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "name,Weight,HitPoints,TurnRadius,Wheelbase,DownForceFront,DownForceRear,PushFactor1,PushFactor2,"
              "FinalDriveRatio,Gears,GearFactor,GearSpeedFactor,ShiftDelayTicks,MaxPower,MaxSpeedKMH,RedLineRPM,"
              "MaxRPM,IdleRPM,PowerBandPeakRPM,PowerBandKwhi,PowerBandKwlo,PowerBandRPMlo,PowerBandRPMhi,"
              "SpeedModifier,RWDonoff,FWDonoff");
    // The quote inside the name is doubled, and HitPoints, which has no value, leaves nothing
    // between its commas.
    EXPECT_NE(csv.find("\r\n\"quo\"\"te\",1.5,,"), std::string::npos) << csv;
    const auto read = ReadTuneDocument(csv);
    ASSERT_EQ(read.CarCount(), document.CarCount());
    for (std::size_t i = 0; i < read.CarCount(); ++i) {
        EXPECT_EQ(read.Car(i).Name, document.Car(i).Name);
        // Comparing with == is enough here, since 1.5 is the only value set; a NaN would need
        // Bits.
        EXPECT_EQ(read.Car(i).Values, document.Car(i).Values) << "empty cells are fields left alone";
        EXPECT_EQ(read.Car(i).Flags, document.Car(i).Flags);
    }
}

TEST(TuneDocumentTest, CsvHeaderMayListAnyFieldsInAnyOrder) {
    // The text opens with a UTF-8 byte order mark, which must not become part of the first
    // column's name, and its lines end in LF alone.
    const auto document = ReadTuneDocument("\xEF\xBB\xBFname,FWDonoff,Gears\nalfa,1,5\nbeta,,\n");
    ASSERT_EQ(document.CarCount(), 2u);
    EXPECT_EQ(document.Car(0).Name, "alfa");
    EXPECT_EQ(document.Car(0).Values[9], 5.0f);
    EXPECT_EQ(document.Car(0).Flags[FWDFlag], 1);
    // Fields that the header does not list stay without a value, which is not the same as 0.
    EXPECT_FALSE(document.Car(0).Flags[RWDFlag]);
    EXPECT_FALSE(document.Car(0).Values[0]);
    EXPECT_EQ(document.Car(1).Place.Text(), "line 3");
    EXPECT_FALSE(document.Car(1).Values[9]);
}

// Hands the text over in blocks of 1, 2, 3, ... bytes, as a pipe may.
TTuneRead Pieces(std::string_view text) {
    // The lambda keeps the rest of the text and the next block size between calls, so the cuts
    // fall after bytes 1, 3, 6, 10 and so on while room allows. It holds only a view, so the text
    // must outlive it; once the text is used up it returns 0.
    return [text, size = std::size_t{1}](char* buffer, std::size_t room) mutable {
        const std::string_view block = text.substr(0, std::min(size++, room));
        text.remove_prefix(block.copy(buffer, block.size()));
        return block.size();
    };
}

// The document or the fault, as a text to compare.
std::string Outcome(const std::function<TTuneDocument()>& read) {
    // A fault gives its message alone, without the cars read before it, so two readers agree only
    // if both fail in the same words or both succeed.
    try {
        const TTuneDocument document = read();
        std::string cars;
        for (std::size_t index = 0; index < document.CarCount(); ++index) {
            const TTuneCar car = document.Car(index);
            cars += car.Name + "|" + car.Text + "|" + car.Place.Text();
            for (std::size_t field = 0; field < ValueFieldCount; ++field)
                if (const auto value = car.Values[field]) cars += " " + std::to_string(Bits(*value));
            // The test asks whether a flag is present, not whether it is set: a flag of 0 prints
            // as "flag 0", a missing one as "no flag".
            for (const auto& flag : car.Flags) cars += flag ? " flag " + std::to_string(*flag) : " no flag";
            cars += "\n";
        }
        return cars;
    } catch (const ETuneError& error) {
        return error.what();
    }
}

// A text read as a pipe gives it, in blocks that split its byte order mark,
// its line ends and its tokens anywhere, reads to the same cars or the same
// fault as the whole text; a fault is told where a reader of the whole text
// finds it first, whatever comes after it.
TEST(TuneDocumentTest, ATextReadInPiecesReadsAsTheWholeText) {
    // The -0.0 and the NaN with a payload would show a value altered on the way, because Outcome
    // prints bits.
    const std::string json = TuneJsonText(DocumentOf({1.5f, -0.0f, std::bit_cast<float>(0x7fc0abcdu)}));
    const std::string csv = TuneCsvText(DocumentOf({2.5f}));
    const struct {
        std::string Text;
        // In JSON a key given twice is told before the faults inside cars, a wrong format before
        // the version and the cars although it stands last in the text, and a name of the wrong
        // type before the unknown field ahead of it.
        std::string Outcome;
    } cases[] = {
        {"\xEF\xBB\xBF \r\n" + json, Outcome([&] { return ReadTuneDocument(json); })},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + csv, Outcome([&] { return ReadTuneDocument(csv); })},
        {"\xEF\xBB{}", "line 1, column 1: expected \"name\", found \"\\xef\\xbb{}\""},
        {"name,Weight\r\na,1\r\nb,x\r\na,1\r\n\"",
         "line 5, column 1: a quote out of place, or a quoted cell left open"},
        {"name,Weight\r\na,1\r\na,x\r\n", "line 3, column 2 (Weight): 'x' is not a valid floating point value"},
        {"name\r\na\r\nb\r\na\r\nb\r\n", "line 4, column 1 (name): the car \"a\" is listed already at line 2"},
        {R"({"cars": [{"fields": {"Bogus": 1}, "name": 5}, 7], "version": 2, "format": {"a": [1.5, -0]}})",
         R"(format: expected "ombrelux-tune", found {"a":[1.5,-0.0]})"},
        {R"({"cars": [{"fields": {"Bogus": 1}, "name": 5}], "version": 1, "format": "ombrelux-tune",)"
         R"( "x": {"k": 1, "k": 2}})",
         "x.k: given more than once"},
        {R"({"format": "ombrelux-tune", "cars": [{"fields": {"Bogus": 1}, "name": 5}, 7], "version": 1})",
         "cars[0].name: expected a string, found a number"},
        {R"({"format": "ombrelux-tune", "version": 1, "cars": [{"fields": {"Bogus": 1}, "name": "a"}]})",
         "cars[0].fields.Bogus: unknown field"},
        {R"({"format": "ombrelux-tune", "version": 1,)"
         R"( "cars": [{"fields": {}, "name": "a"}, {"fields": {}, "name": "a"}]})",
         "cars[1].name: the car \"a\" is listed already at cars[0]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome([&] { return ReadTuneDocument(c.Text); }), c.Outcome) << c.Text;
        // The same outcome is expected once ReadTuneText has put the blocks together again; c.Text
        // outlives the call, as the view inside Pieces needs.
        EXPECT_EQ(Outcome([&] { return ReadTuneDocument(ReadTuneText(Pieces(c.Text), c.Text.size())); }), c.Outcome)
            << c.Text;
    }
}

// The keys stand in another order than export writes them, version before format and fields before
// name, with blanks in front of the first brace.
TEST(TuneDocumentTest, JsonFieldsMayBeLeftOutAndTextIsOptional) {
    const auto document = ReadTuneDocument(R"(  {"version": 1, "format": "ombrelux-tune",
        "cars": [{"fields": {"RWDonoff": 0, "Weight": -1.5}, "name": "x"}]})");
    ASSERT_EQ(document.CarCount(), 1u);
    const TTuneCar car = document.Car(0);
    EXPECT_EQ(car.Name, "x");
    EXPECT_EQ(car.Place.Text(), "cars[0]");
    EXPECT_EQ(car.Values[0], -1.5f);
    // A 0 that was given is a value, unlike the FWD flag, which the text leaves out.
    EXPECT_EQ(car.Flags[RWDFlag], 0);
    EXPECT_FALSE(car.Flags[FWDFlag]);
    // Starts at 1 because index 0 is Weight, the one value given.
    for (std::size_t field = 1; field < ValueFieldCount; ++field) EXPECT_FALSE(car.Values[field]);
}

}  // namespace
}  // namespace ombrelux
