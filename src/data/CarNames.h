#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ombrelux {

struct TCarName {
    const char* Display;
    const char* Internal;
};

// The game's cars: display name and internal name, in table order.
extern const std::array<TCarName, 84> CarNameTable;

// The list text of a record: "<display name> (<internal name>)" for a name of
// the table (exact, case-sensitive match), else the internal name unchanged.
// Bytes in, bytes out: the code page is not touched.
std::string DisplayName(std::string_view internalName);

}  // namespace ombrelux
