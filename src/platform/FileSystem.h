#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ombrelux {

enum class TOpenMode {
    Read,       // existing file, reading only
    ReadWrite,  // existing file, reading and writing; never created or truncated
    CreateNew,  // new file for writing; fails when the name exists
};

// One open file. Every call reports success; nothing throws.
class TFile {
public:
    virtual ~TFile() = default;
    virtual bool Seek(std::int64_t offset) = 0;
    virtual std::int64_t Size() = 0;  // -1 when it cannot be told
    // True only when all `count` bytes were read.
    virtual bool Read(void* buffer, std::size_t count) = 0;
    // True only when all `count` bytes were written.
    virtual bool Write(const void* data, std::size_t count) = 0;
    // Flushes what was written (for CreateNew files down to the disk) and closes.
    // False when a write, the flush or the close failed.
    virtual bool Close() = 0;
};

// Every file access of the program goes through this seam, so that tests can
// make any single operation fail.
class TFileSystem {
public:
    virtual ~TFileSystem() = default;
    // nullptr on failure; only regular files are opened.
    virtual std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) = 0;
    virtual bool Rename(const std::string& from, const std::string& to) = 0;  // replaces `to`
    virtual bool Remove(const std::string& path) = 0;
};

// The operating system's files.
TFileSystem& SystemFileSystem();

// Copies `source` to `target`, replacing it: the bytes go to a new temporary
// file beside `target`, which is synced and renamed over it, so `target` is
// always either the old file or the complete copy, never a partial one.
// True when `target` holds the copy. A `source` and `target` of the same
// name leave the file as it is and give true.
bool CopyFileReplacing(TFileSystem& files, const std::string& source, const std::string& target);

// Replaces `target` by a file holding `data`, the same way: a temporary file
// beside it, synced and renamed over it.
bool WriteFileReplacing(TFileSystem& files, const std::string& target, std::string_view data);

// The way both go: a new temporary file beside `target` (a fresh name is
// tried when one exists), filled by `fill`, synced by its close and renamed
// over `target`; removed again when any step fails. True when `target` holds
// what `fill` wrote.
bool ReplaceThroughTemporary(TFileSystem& files, const std::string& target,
                             const std::function<bool(TFile& temporary)>& fill);

}  // namespace ombrelux
