#pragma once

#include <string>
#include <string_view>

namespace ombrelux {

// Decodes 8-bit Windows-1250 text, the code page of the game's internal
// names, to UTF-8. The five bytes the code page leaves unassigned map to
// the control characters of the same number, so every byte decodes.
std::string Windows1250ToUtf8(std::string_view text);

}  // namespace ombrelux
