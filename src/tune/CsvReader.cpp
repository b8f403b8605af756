/*
 * Walks the text once from front to back and hands out one cell per call of Next(). EndsRow
 * carries the row state between calls: when it is set, the next call skips line ends and starts a
 * new row. A cell is a view into the caller's text, which must outlive the reader, unless doubled
 * quotes had to be undone; then it views Unquoted.
 */
#include "tune/CsvReader.h"

#include <utility>

#include "tune/TuneMessages.h"

namespace ombrelux {

// The base class is initialised first, so `problem` is still whole when the message is built; it
// is moved from last.
ECsvError::ECsvError(std::int64_t line, std::size_t column, std::string problem)
    : Exception("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem),
      Line(line),
      Column(column),
      Problem(std::move(problem)) {}

bool TCsvCells::Next() {
    if (EndsRow) {
        while (AtLineEnd()) Advance();
        if (Position == Text.size()) return false;
        Line = CurrentLine;
        Column = 0;
    }
    ++Column;
    if (Position == Text.size() || Text[Position] == ',' || AtLineEnd()) {
        Cell.reset();
    } else if (Text[Position] == '"') {
        Cell = Quoted();
    } else {
        const std::size_t begin = Position;
        while (Position < Text.size() && Text[Position] != ',' && !AtLineEnd()) {
            if (Text[Position] == '"') Fail(CurrentLine);
            ++Position;
        }
        Cell = Text.substr(begin, Position - begin);
    }
    // A comma always has a cell after it, if only an empty one at the end of the text.
    EndsRow = Position == Text.size() || AtLineEnd();
    // Steps over the comma or one line-end character. Of a CR LF the LF stays behind, for the
    // skipping loop of the next call.
    if (Position < Text.size()) Advance();
    return true;
}

bool TCsvCells::AtLineEnd() const {
    return Position < Text.size() && (Text[Position] == '\r' || Text[Position] == '\n');
}

// A line ends at LF, at CR, and once at CR LF.
void TCsvCells::Advance() {
    const char c = Text[Position++];
    if (c == '\r' || (c == '\n' && (Position < 2 || Text[Position - 2] != '\r'))) ++CurrentLine;
}

// From the opening quote to the character after the closing one.
std::string_view TCsvCells::Quoted() {
    Advance();
    const std::size_t begin = Position;
    bool doubled = false;
    while (true) {
        if (Position == Text.size()) Fail(Line);
        if (Text[Position] != '"') {
            Advance();
        } else if (Position + 1 < Text.size() && Text[Position + 1] == '"') {
            doubled = true;
            // Quotes are no line ends, so the pair can be passed without Advance().
            Position += 2;
        } else {
            break;
        }
    }
    const std::string_view quoted = Text.substr(begin, Position - begin);
    ++Position;
    if (Position < Text.size() && Text[Position] != ',' && !AtLineEnd()) Fail(CurrentLine);
    if (!doubled) return quoted;
    Unquoted.clear();
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        Unquoted += quoted[i];
        // Each quote left in here is the first of a pair, so its twin is skipped: a""b gives a"b.
        if (quoted[i] == '"') ++i;
    }
    return Unquoted;
}

void TCsvCells::Fail(std::int64_t line) const { throw ECsvError(line, Column, TuneProblem::QuoteOutOfPlace()); }

std::string QuotedCsvCell(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace ombrelux
