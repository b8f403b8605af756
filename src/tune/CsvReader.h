#pragma once

// A reader of RFC 4180 text, strict about quotes: cells separated by commas,
// rows ended by CR LF, CR or LF; a cell in double quotes may hold commas,
// line breaks and doubled quotes. Blanks belong to their cell. Lines that
// hold nothing are no rows.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Reads a text given in blocks, and hands each row to `take` as soon as it
// ends, so that the rows are never held together. `take` may move the cells
// out of the row.
class TCsvReader {
public:
    explicit TCsvReader(std::function<void(TCsvRow& row)> take) : TakeRow(std::move(take)) {}
    // Throw ECsvError.
    void Read(std::string_view block);
    void Finish();  // the end of the text

private:
    enum class TState { RowNotBegun, CellNotBegun, Plain, Quoted, QuotedMayEnd };

    void Take(char c);
    void EndCell();
    void EndRow();
    [[noreturn]] void Fail() const;

    std::function<void(TCsvRow& row)> TakeRow;
    TCsvRow Row;
    std::string Cell;
    TState State = TState::RowNotBegun;
    int Line = 1;
    bool AfterCarriageReturn = false;
};

std::vector<TCsvRow> ReadCsvRows(std::string_view text);

// `text` as one cell in double quotes, its quotes doubled.
std::string QuotedCsvCell(std::string_view text);

}  // namespace ombrelux
