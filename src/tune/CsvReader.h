#pragma once

// A reader of RFC 4180 text, strict about quotes: cells separated by commas,
// rows ended by CR LF, CR or LF; a cell in double quotes may hold commas,
// line breaks and doubled quotes. Blanks belong to their cell. Lines that
// hold nothing are no rows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace ombrelux {

// A quote inside a cell without quotes, anything but a comma or a line end
// after a closing quote, or a quote left open at the end of the text.
class ECsvError : public Exception {
public:
    ECsvError(std::int64_t line, std::size_t column, std::string problem);
    std::int64_t Line;   // the line of the fault; for a quote left open, the line its row starts on
    std::size_t Column;  // the cell, from 1
    std::string Problem;
};

// Reads a text a cell at a time, so that neither a row nor the cells of
// the text are ever held together.
class TCsvCells {
public:
    explicit TCsvCells(std::string_view text) : Text(text) {}

    // Takes the next cell into the members below; false at the end of the
    // text. Throws ECsvError.
    bool Next();

    // The cell's text, quotes undone, valid until the next call; nullopt
    // for an empty cell without quotes.
    std::optional<std::string_view> Cell;
    std::size_t Column = 0;  // from 1
    std::int64_t Line = 0;   // the line its row starts on, from 1
    bool EndsRow = true;     // the cell is the last of its row

private:
    bool AtLineEnd() const;
    void Advance();  // past the character at Position, counting lines
    std::string_view Quoted();
    [[noreturn]] void Fail(std::int64_t line) const;

    std::string_view Text;
    std::size_t Position = 0;
    std::int64_t CurrentLine = 1;  // a text of blank lines may hold more than 2^31
    std::string Unquoted;  // a quoted cell with doubled quotes
};

// `text` as one cell in double quotes, its quotes doubled.
std::string QuotedCsvCell(std::string_view text);

}  // namespace ombrelux
