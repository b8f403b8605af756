#pragma once

// A reader of RFC 4180 text, strict about quotes: cells separated by commas,
// rows ended by CR LF, CR or LF; a cell in double quotes may hold commas,
// line breaks and doubled quotes. Blanks belong to their cell. Lines that
// hold nothing are no rows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace ombrelux {

struct TCsvRow {
    std::vector<std::optional<std::string>> Cells;  // nullopt: an empty cell without quotes
    int Line = 0;                                   // the line the row starts on, from 1
};

// A quote inside a cell without quotes, anything but a comma or a line end
// after a closing quote, or a quote left open at the end of the text.
class ECsvError : public Exception {
public:
    ECsvError(int line, std::size_t column, std::string problem);
    int Line;           // the line of the fault; for a quote left open, the line its row starts on
    std::size_t Column;  // the cell, from 1
    std::string Problem;
};

std::vector<TCsvRow> ReadCsvRows(std::string_view text);

// `text` as one cell in double quotes, its quotes doubled.
std::string QuotedCsvCell(std::string_view text);

}  // namespace ombrelux
