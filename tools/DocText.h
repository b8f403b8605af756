#pragma once

// Small text helpers of the documentation tools.

#include <string>

namespace ombrelux {

// `text` without its leading and trailing spaces.
inline std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace ombrelux
