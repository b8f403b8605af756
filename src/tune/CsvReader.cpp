#include "tune/CsvReader.h"

#include <utility>

#include "data/Messages.h"

namespace ombrelux {

namespace {

enum class TCsvState { RowNotBegun, CellNotBegun, Plain, Quoted, QuotedMayEnd };

class TCsvRowReader {
public:
    std::vector<TCsvRow> Read(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            Take(c);
            if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++Line;
        }
        switch (State) {
            case TCsvState::RowNotBegun:
                break;
            case TCsvState::Quoted:
                throw ECsvError(Row.Line, Row.Cells.size() + 1, TuneProblem::QuoteOutOfPlace());
            case TCsvState::CellNotBegun:
                Row.Cells.emplace_back();
                EndRow();
                break;
            case TCsvState::Plain:
            case TCsvState::QuotedMayEnd:
                EndCell();
                EndRow();
                break;
        }
        return std::move(Rows);
    }

private:
    void Take(char c) {
        const bool lineEnd = c == '\r' || c == '\n';
        switch (State) {
            case TCsvState::RowNotBegun:
                if (lineEnd) return;
                Row.Line = Line;
                [[fallthrough]];
            case TCsvState::CellNotBegun:
                if (lineEnd) {
                    Row.Cells.emplace_back();
                    EndRow();
                } else if (c == ',') {
                    Row.Cells.emplace_back();
                    State = TCsvState::CellNotBegun;
                } else if (c == '"') {
                    State = TCsvState::Quoted;
                } else {
                    Cell.assign(1, c);
                    State = TCsvState::Plain;
                }
                return;
            case TCsvState::Plain:
                if (c == '"') Fail();
                if (c == ',' || lineEnd) {
                    EndCell();
                    if (lineEnd) EndRow();
                } else {
                    Cell += c;
                }
                return;
            case TCsvState::Quoted:
                if (c == '"')
                    State = TCsvState::QuotedMayEnd;
                else
                    Cell += c;
                return;
            case TCsvState::QuotedMayEnd:
                if (c == '"') {
                    Cell += c;
                    State = TCsvState::Quoted;
                } else if (c == ',' || lineEnd) {
                    EndCell();
                    if (lineEnd) EndRow();
                } else {
                    Fail();
                }
                return;
        }
    }

    void EndCell() {
        Row.Cells.emplace_back(std::move(Cell));
        Cell.clear();
        State = TCsvState::CellNotBegun;
    }

    void EndRow() {
        Rows.push_back(std::move(Row));
        Row = TCsvRow{};
        State = TCsvState::RowNotBegun;
    }

    [[noreturn]] void Fail() const { throw ECsvError(Line, Row.Cells.size() + 1, TuneProblem::QuoteOutOfPlace()); }

    std::vector<TCsvRow> Rows;
    TCsvRow Row;
    std::string Cell;
    TCsvState State = TCsvState::RowNotBegun;
    int Line = 1;
};

}  // namespace

ECsvError::ECsvError(int line, std::size_t column, std::string problem)
    : Exception("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem),
      Line(line),
      Column(column),
      Problem(std::move(problem)) {}

std::vector<TCsvRow> ReadCsvRows(std::string_view text) { return TCsvRowReader().Read(text); }

std::string QuotedCsvCell(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace ombrelux
