#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace ombrelux {

// What a look at a file by its name finds: whether a file is there, which
// file it is (volume and file index: a file renamed over the name is
// another), its size and its last write time.
struct TFileStamp {
    bool Exists = false;
    DWORD Volume = 0;
    std::uint64_t Index = 0;
    std::uint64_t Size = 0;
    std::uint64_t LastWrite = 0;

    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// The stamp of the file `path` (UTF-8) names now. It opens the file for no
// data and shares it for everything, so that no other program's open, write,
// rename or deletion is refused meanwhile.
TFileStamp FileStampOf(const std::string& path);

// A file looked at again and again: tells whether it changed since the last
// look, by any program, through its contents, a rename over its name or its
// deletion.
class TFileWatch {
public:
    // Watches `path` from now on, as it is now; none when empty.
    void Watch(const std::string& path);
    bool Watching() const { return !Path.empty(); }
    // Looks at the file: true when it is not as it was at the last look.
    bool Changed();

private:
    std::string Path;
    TFileStamp Last;
};

}  // namespace ombrelux
