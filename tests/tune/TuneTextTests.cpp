#include "tune/TuneText.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrelux {
namespace {

// Well-formed UTF-8 passes but for the controls; every byte of a malformed
// sequence is escaped on its own and the text after it is kept.
TEST(EscapeControlsTest, ControlsAndBytesThatAreNotUtf8BecomeHexEscapes) {
    const struct {
        std::string Text;
        std::string Escaped;
    } cases[] = {
        {"plain (text) 1.5", "plain (text) 1.5"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1f\x20\x7e\x7f", "\\x1f ~\\x7f"},
        {"\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0", "\\x80\\x85\\x9f\xC2\xA0"},
        {"\xC4\x8D\xE2\x82\xAC\xF0\x9F\x9A\x97", "\xC4\x8D\xE2\x82\xAC\xF0\x9F\x9A\x97"},
        {"\x80z", "\\x80z"},
        {"\xC3", "\\xc3"},
        {"\xC3z", "\\xc3z"},
        {"\xC0\x80", "\\xc0\\x80"},
        {"\xE0\x80\x80", "\\xe0\\x80\\x80"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"\xF0\x9F\x9Az", "\\xf0\\x9f\\x9az"},
        {"\xFE\xFF", "\\xfe\\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.Text), c.Escaped) << c.Escaped;
}

TEST(EscapeControlsTest, JsonEscapesDelAndTheC1ControlsAsItDoesTheC0Ones) {
    const TJson json = {"\x01\x7f\xC2\x80\xC2\x9F\xC2\xA0\xC4\x8D"};
    EXPECT_EQ(JsonText(json), "[\n  \"\\u0001\\u007f\\u0080\\u009f\xC2\xA0\xC4\x8D\"\n]");
}

}  // namespace
}  // namespace ombrelux
