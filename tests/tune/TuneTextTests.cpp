/*
 * Checks at the edges of the control ranges which characters JsonText escapes and which it leaves
 * as UTF-8.
 */
#include "tune/TuneText.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrelux {
namespace {

TEST(JsonTextTest, EscapesDelAndTheC1ControlsAsItDoesTheC0Ones) {
    const TJson json = {"\x01\x7f\xC2\x80\xC2\x9F\xC2\xA0\xC4\x8D"};
    EXPECT_EQ(JsonText(json), "[\n  \"\\u0001\\u007f\\u0080\\u009f\xC2\xA0\xC4\x8D\"\n]");
}

}  // namespace
}  // namespace ombrelux
