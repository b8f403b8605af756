#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrelux {

// Decodes 8-bit Windows-1250 text, the code page of the game's internal
// names, to UTF-8. The five bytes the code page leaves unassigned map to
// the control characters of the same number, so every byte decodes.
std::string Windows1250ToUtf8(std::string_view text);

// Control characters (U+0000 to U+001F, U+007F, U+0080 to U+009F) as \xNN,
// the C1 ones by their code point, and every byte that is not part of
// well-formed UTF-8 as \xNN of the byte: a tab or a line end inside a name or
// a path would break the one-record-per-line output and the one-line errors,
// and the output stays valid UTF-8 whatever a file holds.
std::string EscapeControls(std::string_view text);
// The same appended to `out`, for a caller that builds many lines in one text.
void AppendEscapedControls(std::string& out, std::string_view text);

// A text of the user's as a message quotes it, between `quote`s: whole up to
// ShownTextLimit bytes; a longer one (an 8 MiB car name) cut there, at a
// character's start, followed by its length, so that a message stays one
// readable line: "xxx…" (8388608 bytes).
inline constexpr std::size_t ShownTextLimit = 200;
std::string ShownText(std::string_view text, std::string_view quote = "");

// Whether `text` begins with a C1 control character (U+0080 to U+009F), in
// UTF-8 the two bytes C2 80 to C2 9F.
bool StartsWithC1Control(std::string_view text);

}  // namespace ombrelux
