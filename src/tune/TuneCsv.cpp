#include "tune/TuneCsv.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/NumberText.h"
#include "tune/CsvReader.h"
#include "tune/TuneMessages.h"
#include "tune/TuneValueText.h"

namespace ombrelux {

namespace {

using namespace TuneProblem;

// A cell's value: a text of NonFiniteText's forms, or a number read from its
// text straight to the nearest float32.
float CellValue(std::string_view cell, const std::string& place) {
    if (const auto nonFinite = NonFiniteValue(cell, place)) return *nonFinite;
    const std::string expected = ExpectedValue(Quoted(std::string(cell)));
    // The converter's message quotes the cell, and would end at a NUL in it.
    if (cell.find('\0') != std::string_view::npos) throw ETuneError(place, expected);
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

// An integer from 0 to 255 in at most 3 decimal digits (from_chars takes no
// sign or blank into an unsigned number); nullopt for any other text.
std::optional<std::uint8_t> ParseFlagByte(std::string_view text) {
    std::uint8_t byte = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), byte);
    if (text.size() > 3 || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return byte;
}

// A CSV tune read a cell at a time. The first fault of the header or of a
// row is kept, and told once the whole text has been read without a fault of
// the quoting rules; no car is kept after it.
class TTuneCsvReader {
public:
    void Take(const TCsvCells& cells) {
        if (!Fault) {
            try {
                if (HeaderRead)
                    TakeCell(cells);
                else
                    TakeHeading(cells);
            } catch (const ETuneError& error) {
                Fault = error;
            }
        }
        if (cells.EndsRow && !Fault) EndRow(cells);
    }

    TTuneDocument Result() {
        if (!HeaderRead && !Fault) throw ETuneError(LinePlace(1), NoHeaderRow());
        if (Fault) throw *Fault;
        Document.CheckNamesUnique(", column 1 (name)");
        return std::move(Document);
    }

private:
    // The header: "name", then any of the fields, each once.
    void TakeHeading(const TCsvCells& cells) {
        const std::string heading(cells.Cell.value_or(""));
        const std::string place = CellPlace(cells.Line, static_cast<std::int64_t>(cells.Column));
        if (cells.Column == 1) {
            if (heading != "name") throw ETuneError(place, Expected(Quoted("name"), Quoted(heading)));
            return;
        }
        const auto field = FindField(heading);
        if (!field) throw ETuneError(place, UnknownFieldNamed(heading));
        for (const int earlier : Fields)
            if (earlier == *field) throw ETuneError(place, FieldGivenTwice(heading));
        Fields.push_back(*field);
    }

    // A fault in a cell of a row is told after a row of the wrong length.
    void TakeCell(const TCsvCells& cells) {
        if (cells.Column == 1) {
            Car = TTuneCar{};
            Car.Place = {TTunePlace::TKind::Line, static_cast<std::uint32_t>(cells.Line)};
            CellFault.reset();
            if (cells.Cell)
                Car.Name = *cells.Cell;
            else
                CellFault = ETuneError(HeadedCellPlace(cells.Line, 1, "name"), Missing());
            return;
        }
        if (CellFault || cells.Column > Fields.size() + 1 || !cells.Cell || cells.Cell->empty()) return;
        const int field = Fields[cells.Column - 2];
        const std::string place = HeadedCellPlace(cells.Line, static_cast<std::int64_t>(cells.Column),
                                                  std::string(FieldName(field)));
        try {
            if (field < ValueFieldCount) {
                Car.Values[static_cast<std::size_t>(field)] = CellValue(*cells.Cell, place);
            } else {
                const auto flag = ParseFlagByte(*cells.Cell);
                if (!flag) throw ETuneError(place, ExpectedFlag(Quoted(std::string(*cells.Cell))));
                Car.Flags[static_cast<std::size_t>(field - ValueFieldCount)] = *flag;
            }
        } catch (const ETuneError& error) {
            CellFault = error;
        }
    }

    void EndRow(const TCsvCells& cells) {
        if (!HeaderRead) {
            HeaderRead = true;
            return;
        }
        const auto columns = static_cast<std::int64_t>(Fields.size()) + 1;
        if (static_cast<std::int64_t>(cells.Column) != columns)
            Fault = ETuneError(LinePlace(cells.Line), ColumnCount(static_cast<std::int64_t>(cells.Column), columns));
        else if (CellFault)
            Fault = CellFault;
        else
            Document.AddCar(Car);
    }

    bool HeaderRead = false;
    std::vector<int> Fields;  // the field of each column after the first
    TTuneCar Car;             // the car of the row being read
    std::optional<ETuneError> CellFault;  // the first of the row
    std::optional<ETuneError> Fault;
    TTuneDocument Document;
};

}  // namespace

TTuneDocument ReadTuneCsv(std::string_view text) {
    TCsvCells cells(WithoutByteOrderMark(text));
    TTuneCsvReader reader;
    try {
        while (cells.Next()) reader.Take(cells);
    } catch (const ECsvError& error) {
        throw ETuneError(CellPlace(error.Line, static_cast<std::int64_t>(error.Column)), error.Problem);
    }
    return reader.Result();
}

std::string TuneCsvText(const TTuneDocument& document) {
    std::string text = "name";
    for (int field = 0; field < FieldCount; ++field) text += "," + std::string(FieldName(field));
    text += "\r\n";
    for (std::size_t index = 0; index < document.CarCount(); ++index) {
        const TTuneCar car = document.Car(index);
        text += QuotedCsvCell(car.Name);
        for (const auto& value : car.Values) {
            text += ',';
            if (value) text += IsFinite(*value) ? ShortestFloat32Text(*value) : NonFiniteText(*value);
        }
        for (const auto& flag : car.Flags) {
            text += ',';
            if (flag) text += std::to_string(*flag);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace ombrelux
