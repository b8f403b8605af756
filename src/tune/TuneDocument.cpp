/*
 * Packs the cars of a tune into shared buffers, unpacks them on request, and picks the reader for
 * a tune's text. AddCar appends a car's name, text and given fields and then records where each
 * buffer now ends; Car and Name cut a car's share out again between the previous car's ends and
 * its own. Cars can therefore only be appended, and the order of the document is the order of the
 * calls.
 */
#include "tune/TuneDocument.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "platform/TextCodec.h"
#include "tune/TuneCsv.h"
#include "tune/TuneJson.h"
#include "tune/TuneMessages.h"

namespace ombrelux {

std::string TTunePlace::Text() const {
    switch (Kind) {
        case TKind::Element:
            return "cars[" + std::to_string(Number) + "]";
        case TKind::Line:
            return TuneProblem::LinePlace(Number);
        case TKind::None:
            break;
    }
    return "";
}

ETuneError::ETuneError(const std::string& place, const std::string& problem)
    : Exception(EscapeControls(TuneProblem::AtPlace(place, problem))) {}

// The index must be below CarCount(), as nothing here checks it. Fields the car did not give stay
// empty, which is different from a value of 0.
TTuneCar TTuneDocument::Car(std::size_t index) const {
    const TPacked& packed = Cars[index];
    const TPacked* before = index == 0 ? nullptr : &Cars[index - 1];
    const std::uint32_t textBegin = before ? before->TextEnd : 0;
    TTuneCar car;
    car.Name = Name(index);
    car.Text = Texts.substr(textBegin, packed.TextEnd - textBegin);
    car.Place = PlaceOf(index);
    for (std::uint32_t given = before ? before->GivenEnd : 0; given < packed.GivenEnd; ++given) {
        const TGiven& field = Given[given];
        if (field.Field < ValueFieldCount)
            car.Values[field.Field] = std::bit_cast<float>(field.Bits);
        else
            car.Flags[field.Field - ValueFieldCount] = static_cast<std::uint8_t>(field.Bits);
    }
    return car;
}

// With the names "abc" and "de" the ends are 3 and 5, so car 1 is the 2 characters from 3. The
// view points into Names and may dangle after the next AddCar.
std::string_view TTuneDocument::Name(std::size_t index) const {
    const std::uint32_t begin = index == 0 ? 0 : Cars[index - 1].NameEnd;
    return std::string_view(Names).substr(begin, Cars[index].NameEnd - begin);
}

void TTuneDocument::AddCar(const TTuneCar& car) {
    // The kind is checked before anything is appended, so a refused car leaves the document as it
    // was.
    if (Cars.empty())
        PlaceKind = car.Place.Kind;
    else if (car.Place.Kind != PlaceKind)
        throw std::logic_error("the cars of a tune document have places of one kind");
    Names += car.Name;
    Texts += car.Text;
    for (std::size_t field = 0; field < car.Values.size(); ++field)
        if (car.Values[field])
            Given.push_back({static_cast<std::uint8_t>(field), std::bit_cast<std::uint32_t>(*car.Values[field])});
    for (std::size_t flag = 0; flag < car.Flags.size(); ++flag)
        if (car.Flags[flag]) Given.push_back({static_cast<std::uint8_t>(ValueFieldCount + flag), *car.Flags[flag]});
    // Comes last, because the ends are the buffer sizes after this car's parts have gone in.
    Cars.push_back({static_cast<std::uint32_t>(Names.size()), static_cast<std::uint32_t>(Texts.size()),
                    static_cast<std::uint32_t>(Given.size()), car.Place.Number});
}

// The cars sorted by name, and those of one name in the order of the
// document: the earliest repeat is the second of its name, and the car
// before it the first. 4 bytes a car, where a hash set would take 50.
void TTuneDocument::CheckNamesUnique(const std::string& namePlace) const {
    std::vector<std::uint32_t> order(Cars.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int compared = Name(a).compare(Name(b));
        // std::sort does not keep equal elements in order, so the index breaks the tie.
        return compared != 0 ? compared < 0 : a < b;
    });
    // The whole order is scanned, since names sort differently from their places. For "a", "b",
    // "b", "a" it is 0, 3, 1, 2: car 3 is found first, then car 2 replaces it and is reported,
    // with car 1 as the earlier.
    std::optional<std::size_t> repeat;  // its position in `order`
    for (std::size_t i = 1; i < order.size(); ++i)
        if (Name(order[i]) == Name(order[i - 1]) && (!repeat || order[i] < order[*repeat])) repeat = i;
    if (!repeat) return;
    const std::size_t car = order[*repeat];
    throw ETuneError(PlaceOf(car).Text() + namePlace,
                     TuneProblem::NameListedTwice(std::string(Name(car)), PlaceOf(order[*repeat - 1]).Text()));
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    return text;
}

TTuneDocument ReadTuneDocument(std::string_view text) {
    // The mark is not among the blanks skipped below, so left in place it would send JSON to the
    // CSV reader. A blank or empty text goes to the CSV reader.
    const std::string_view body = WithoutByteOrderMark(text);
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    const bool json = first != std::string_view::npos && (body[first] == '{' || body[first] == '[');
    return json ? ReadTuneJson(body) : ReadTuneCsv(body);
}

}  // namespace ombrelux
