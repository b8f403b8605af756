#include "platform/FileNames.h"

namespace ombrelux {

bool IsPathDelimiter(char c) { return c == '/' || c == '\\' || c == ':'; }

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    std::size_t end = path.size();
    for (std::size_t i = path.size(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == '.') {
            end = i - 1;
            break;
        }
        if (IsPathDelimiter(c))
            break;
    }
    std::string result(path.substr(0, end));
    result += extension;
    return result;
}

std::string ExtractFileName(std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && !IsPathDelimiter(path[start - 1]))
        --start;
    return std::string(path.substr(start));
}

std::string BackupNameFor(std::string_view path) {
    // A name whose only dot is its first character (".cars") has no
    // extension to replace: replacing it would give every such file in the
    // folder the one backup ".bak".
    const std::string name = ExtractFileName(path);
    if (name.size() > 1 && name.find('.', 1) == std::string::npos && name.front() == '.')
        return std::string(path) + ".bak";
    return ChangeFileExt(path, ".bak");
}

}  // namespace ombrelux
