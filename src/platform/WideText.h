#pragma once

// Windows takes file names and texts as UTF-16 at its wide calls; the
// program holds them as UTF-8 everywhere else.

#ifdef _WIN32

#include <string>
#include <string_view>

namespace ombrelux {

// Bytes that are no UTF-8, and UTF-16 that is not whole, become U+FFFD.
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

}  // namespace ombrelux

#endif
