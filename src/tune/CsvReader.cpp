#include "tune/CsvReader.h"

#include <utility>

#include "tune/TuneMessages.h"

namespace ombrelux {

ECsvError::ECsvError(int line, std::size_t column, std::string problem)
    : Exception("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem),
      Line(line),
      Column(column),
      Problem(std::move(problem)) {}

void TCsvReader::Read(std::string_view block) {
    for (const char c : block) {
        // A line ends at LF, at CR, and once at CR LF.
        const bool lineEnd = c == '\r' || (c == '\n' && !AfterCarriageReturn);
        Take(c);
        AfterCarriageReturn = c == '\r';
        if (lineEnd) ++Line;
    }
}

void TCsvReader::Finish() {
    switch (State) {
        case TState::RowNotBegun:
            break;
        case TState::Quoted:
            throw ECsvError(Row.Line, Row.Cells.size() + 1, TuneProblem::QuoteOutOfPlace());
        case TState::CellNotBegun:
            Row.Cells.emplace_back();
            EndRow();
            break;
        case TState::Plain:
        case TState::QuotedMayEnd:
            EndCell();
            EndRow();
            break;
    }
}

void TCsvReader::Take(char c) {
    const bool lineEnd = c == '\r' || c == '\n';
    switch (State) {
        case TState::RowNotBegun:
            if (lineEnd) return;
            Row.Line = Line;
            [[fallthrough]];
        case TState::CellNotBegun:
            if (lineEnd) {
                Row.Cells.emplace_back();
                EndRow();
            } else if (c == ',') {
                Row.Cells.emplace_back();
                State = TState::CellNotBegun;
            } else if (c == '"') {
                State = TState::Quoted;
            } else {
                Cell.assign(1, c);
                State = TState::Plain;
            }
            return;
        case TState::Plain:
            if (c == '"') Fail();
            if (c == ',' || lineEnd) {
                EndCell();
                if (lineEnd) EndRow();
            } else {
                Cell += c;
            }
            return;
        case TState::Quoted:
            if (c == '"')
                State = TState::QuotedMayEnd;
            else
                Cell += c;
            return;
        case TState::QuotedMayEnd:
            if (c == '"') {
                Cell += c;
                State = TState::Quoted;
            } else if (c == ',' || lineEnd) {
                EndCell();
                if (lineEnd) EndRow();
            } else {
                Fail();
            }
            return;
    }
}

void TCsvReader::EndCell() {
    Row.Cells.emplace_back(std::move(Cell));
    Cell.clear();
    State = TState::CellNotBegun;
}

void TCsvReader::EndRow() {
    TakeRow(Row);
    Row.Cells.clear();
    State = TState::RowNotBegun;
}

void TCsvReader::Fail() const { throw ECsvError(Line, Row.Cells.size() + 1, TuneProblem::QuoteOutOfPlace()); }

std::vector<TCsvRow> ReadCsvRows(std::string_view text) {
    std::vector<TCsvRow> rows;
    TCsvReader reader([&](TCsvRow& row) { rows.push_back(std::move(row)); });
    reader.Read(text);
    reader.Finish();
    return rows;
}

std::string QuotedCsvCell(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace ombrelux
