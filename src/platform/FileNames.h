#pragma once

#include <string>
#include <string_view>

namespace ombrelux {

// Path delimiters are "/", "\" and ":" on every system, so a path written
// for either system is split the same way everywhere.
bool IsPathDelimiter(char c);

// `path` with its extension (from the last "." that no delimiter follows)
// replaced by `extension`, or with `extension` appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// The text after the last delimiter, or the whole path.
std::string ExtractFileName(std::string_view path);

// The backup path of a vehicle file: its extension changed to ".bak".
std::string BackupNameFor(std::string_view path);

}  // namespace ombrelux
