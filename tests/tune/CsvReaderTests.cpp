/*
 * Tests TCsvCells, which hands out a CSV text one cell at a time, and QuotedCsvCell, which writes
 * a cell. ReadRows gathers the cells into rows by their Column and Line, and CellsOf drops the
 * lines so that whole tables can be compared. A quote out of place surfaces as an ECsvError thrown
 * through ReadRows.
 */
#include "tune/CsvReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelux {
namespace {

using namespace std::string_literals;
using TCells = std::vector<std::optional<std::string>>;

struct TRow {
    TCells Cells;
    std::int64_t Line = 0;
};

// The rows of `text` as the tune reader takes them, a cell at a time.
std::vector<TRow> ReadRows(std::string_view text) {
    std::vector<TRow> rows;
    TCsvCells cells(text);
    while (cells.Next()) {
        // Columns count from 1, and the first cell of a text has column 1, so rows.back() below
        // has a row to refer to.
        if (cells.Column == 1) rows.push_back({{}, cells.Line});
        // Nothing stands for an empty cell without quotes, an empty string for a quoted one: a,,""
        // gives a, nothing and an empty text.
        rows.back().Cells.push_back(cells.Cell ? std::optional<std::string>(*cells.Cell) : std::nullopt);
    }
    return rows;
}

std::vector<TCells> CellsOf(const std::vector<TRow>& rows) {
    std::vector<TCells> cells;
    for (const auto& row : rows) cells.push_back(row.Cells);
    return cells;
}

// CRLF, LF and a lone CR each end a row, and a last row needs no line end. Blank lines give no
// row, while a lone comma gives one of two empty cells.
TEST(CsvReaderTest, ReadsCellsAsTheyStand) {
    const struct {
        std::string Text;
        std::vector<TCells> Rows;
    } cases[] = {
        {"", {}},
        {"\r\n\n\r", {}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"a\rb\r", {{"a"}, {"b"}}},
        {"a,,\"\"\r\n", {{"a", std::nullopt, ""}}},
        {",\r\n", {{std::nullopt, std::nullopt}}},
        {"a,", {{"a", std::nullopt}}},
        {" a , b \t\r\n", {{" a ", " b \t"}}},
        {"\"co,ma\",\"quo\"\"te\",\"line\r\nbreak\"\r\n", {{"co,ma", "quo\"te", "line\r\nbreak"}}},
        {"\"\"\"\"", {{"\""}}},
        {"a\0b,\xC4\x8D\r\n"s, {{"a\0b"s, "\xC4\x8D"}}},
        {"a\r\n\r\n\r\nb\r\n", {{"a"}, {"b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CellsOf(ReadRows(c.Text)), c.Rows) << c.Text;
}

TEST(CsvReaderTest, EachRowKnowsTheLineItStartsOn) {
    const auto rows = ReadRows("a\r\n\r\n\"b\nc\"\rd\n\ne");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Line, 1);
    EXPECT_EQ(rows[1].Line, 3);
    EXPECT_EQ(rows[1].Cells, (TCells{"b\nc"}));
    EXPECT_EQ(rows[2].Line, 5) << "the line break inside the quotes counts";
    EXPECT_EQ(rows[3].Line, 7);
}

TEST(CsvReaderTest, AQuoteOutOfPlaceNamesItsLineAndCell) {
    const struct {
        std::string Text;
        int Line;
        std::size_t Column;
    } cases[] = {
        {"name\r\ncus\"tom,1\r\n", 2, 1},
        {"name\r\n\"custom\" ,1\r\n", 2, 1},
        {"a,b\r\n\"x\r\ny\",\"13\"00\r\n", 3, 2},
        {"a,b\r\nc,\"open\r\nstill open", 2, 2},
        {"\"", 1, 1},
    };
    for (const auto& c : cases) {
        try {
            ReadRows(c.Text);
            ADD_FAILURE() << "read: " << c.Text;
        } catch (const ECsvError& error) {
            EXPECT_EQ(error.Line, c.Line) << c.Text;
            EXPECT_EQ(error.Column, c.Column) << c.Text;
            EXPECT_EQ(error.Problem, "a quote out of place, or a quoted cell left open");
        }
    }
}

TEST(CsvReaderTest, QuotedCellsReadBackAsWritten) {
    // The empty text must be written with quotes, or it would come back as nothing and not as an
    // empty string.
    for (const std::string text : {"", "plain", "com,ma", "quo\"te\"\"", "line\r\nbreak", " blanks "}) {
        const std::string cell = QuotedCsvCell(text);
        // Two copies side by side show that the closing quote ends the cell, since otherwise the
        // first would swallow the second.
        EXPECT_EQ(CellsOf(ReadRows(cell + "," + cell)), (std::vector<TCells>{{text, text}})) << cell;
    }
    EXPECT_EQ(QuotedCsvCell("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace ombrelux
