#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ombrelux {

enum class TOpenMode {
    Read,         // existing regular file, reading only
    ReadWrite,    // existing regular file that its owner may write, reading and writing; never created or truncated
    CreateNew,    // new regular file for writing, its owner's only until SetPermissions; fails when the name exists
    ReadStream,   // existing file of any kind but a folder (a pipe, a terminal, a device), read to its end
    WriteStream,  // existing device or pipe, written as it stands; never created, never a regular file or folder
};

// Which file a handle or a name leads to.
struct TFileIdentity {
    // False for a name that leads to no file, and on Windows for a device or
    // a pipe, which have no file index there.
    bool Known = false;
    std::uint64_t Device = 0;  // Windows: the volume's serial number
    // False where the system cannot tell a handle's volume: Wine's handles of
    // the streams a Linux shell started it with. The file index alone then
    // tells the file.
    bool DeviceKnown = true;
    std::uint64_t Index = 0;   // the inode; Windows: the file index
    // The names the file has: 0 once it was deleted (Windows: also while its
    // deletion is pending).
    std::uint64_t Links = 0;
    std::uint32_t Permissions = 0;  // the 0777 bits
    std::int64_t Size = 0;          // read together with the rest, at one moment

    bool IsSameFile(const TFileIdentity& other) const {
        return Known && other.Known && Index == other.Index &&
               (Device == other.Device || !DeviceKnown || !other.DeviceKnown);
    }
};

// The program's lock on a vehicle file: a write holds it alone, loads share it.
enum class TLockKind { Shared, Exclusive };

enum class TLockOutcome {
    Locked,  // held until the file is closed; also where the file system keeps no locks
    Busy,    // another writer held it for the whole wait
    Failed,  // LastError tells why
};

// One open file. Every call reports success; nothing throws. A failure leaves
// its reason in the file system's LastError.
class TFile {
public:
    virtual ~TFile() = default;
    virtual bool Seek(std::int64_t offset) = 0;
    virtual std::int64_t Size() = 0;  // -1 when it cannot be told
    // True only when all `count` bytes were read.
    virtual bool Read(void* buffer, std::size_t count) = 0;
    // Reads what comes, up to `count` bytes: the count read, 0 at the end, -1 on failure.
    virtual std::int64_t ReadUpTo(void* buffer, std::size_t count) = 0;
    // True only when all `count` bytes were written.
    virtual bool Write(const void* data, std::size_t count) = 0;
    // The same at `offset` from the start of the file, as one positional
    // transfer (pread, pwrite; ReadFile, WriteFile at an offset): a write
    // never lands where another write of this handle left the position.
    virtual bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) = 0;
    virtual bool WriteAt(std::int64_t offset, const void* data, std::size_t count) = 0;
    // The count of bytes that the last failed Write or WriteAt may have put
    // into the file before it failed; 0 when the system took none.
    virtual std::size_t WrittenBeforeFailure() const = 0;
    // The permission bits (0777) of the file.
    virtual bool SetPermissions(std::uint32_t permissions) = 0;
    // The file this handle has open; nothing when it cannot be told.
    virtual std::optional<TFileIdentity> Identity() = 0;
    // The program's lock: an advisory lock that only other runs of this
    // program ask for, so that two of them never write one file at once and
    // none reads a record another one is writing. It locks no byte that
    // another program reads or writes (POSIX: flock; Windows: a byte range
    // beyond any real file's end). Waits up to `wait` for other holders to
    // let it go: any holder for an exclusive lock, an exclusive one for a
    // shared lock.
    virtual TLockOutcome Lock(TLockKind kind, std::chrono::milliseconds wait) = 0;
    // Flushes what was written (for CreateNew files down to the disk) and closes.
    // False when a write, the flush or the close failed.
    virtual bool Close() = 0;
};

enum class TFileKind { Missing, Regular, Folder, Other };

struct TFileStatus {
    TFileKind Kind = TFileKind::Missing;
    std::uint32_t Permissions = 0;  // the 0777 bits
    bool OwnerMayWrite() const { return (Permissions & 0200) != 0; }
};

// Every file access of the program goes through this seam, so that tests can
// make any single operation fail.
class TFileSystem {
public:
    virtual ~TFileSystem() = default;
    // nullptr on failure; Read, ReadWrite and CreateNew open regular files only.
    virtual std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) = 0;
    virtual bool Rename(const std::string& from, const std::string& to) = 0;  // replaces `to`
    virtual bool Remove(const std::string& path) = 0;
    // What `path` names, its links followed; nothing when that cannot be told.
    virtual std::optional<TFileStatus> Status(const std::string& path) = 0;
    // The name that the symbolic links of `path` lead to (the last link's
    // target, which need not exist), or `path` itself when it is no link;
    // nothing when a link cannot be read or the links go round.
    virtual std::optional<std::string> ResolveLinks(const std::string& path) = 0;
    // True when both names lead to one existing file (a link, a hard link,
    // another spelling), false when they do not or when a name leads to no
    // file; nothing when a file cannot be looked at (LastError tells why).
    // Windows gives a device or a pipe no file index: there it is no other
    // file's name.
    virtual std::optional<bool> SameFile(const std::string& a, const std::string& b) = 0;
    // The file that `path` leads to, its links followed (Known is false when
    // it leads to none); nothing when it cannot be looked at.
    virtual std::optional<TFileIdentity> Identity(const std::string& path) = 0;

    // The reason of the most recent failure of this file system or of a file
    // it opened, as the system words it ("No such file or directory").
    const std::string& LastError() const { return Error; }
    void SetLastError(std::string reason) { Error = std::move(reason); }

private:
    std::string Error;
};

// The operating system's files.
TFileSystem& SystemFileSystem();

// The permission bits a new file gets: 0666 less the process's umask.
std::uint32_t NewFilePermissions();

enum class TCopyOutcome {
    Copied,
    SameFile,  // the target is the source itself, under its own name or another one
    Changed,   // the source changed while it was copied: its size, or a piece the check refused
    Failed,    // LastError tells why
};

// Sees each piece of a copy, at its offset in the source, before it is
// written; false refuses the copy.
using TCopyCheck = std::function<bool(std::int64_t offset, const std::uint8_t* bytes, std::size_t count)>;

// Copies the first `size` bytes of the open `source`, read through the handle
// from its start (whatever its name leads to meanwhile), to `target`,
// replacing it as ReplaceThroughTemporary does. The copy takes the
// permission bits of `source`. The target is kept, whole, unless the copy
// holds every byte and `source` still has `size` bytes after it. An existing
// target that is no regular file, or that its owner may not write, is kept
// and the copy fails.
TCopyOutcome CopyFileReplacing(TFileSystem& files, TFile& source, std::int64_t size, const std::string& target,
                               const TCopyCheck& check = {});

// Standard input, output and errors that the program was started without
// get a stand-in that fails every read and write as a closed one does ("Bad
// file descriptor"), so that the vehicle file or a backup opened later cannot
// take their numbers and receive the program's output. Called first in main.
void ReserveClosedStandardStreams();

// The program's own open stream `descriptor` (0 the standard input, 1 the
// output, 2 the errors; on Linux any descriptor it holds) as the shell opened
// it: read and written at the stream's position, appended to when opened so,
// never truncated. Nothing when it is not open, with the reason in LastError.
std::unique_ptr<TFile> OpenOwnStream(TFileSystem& files, int descriptor);

// Whether `path` leads to the file that the program's own stream
// `descriptor` has open. Nothing when either cannot be looked at.
std::optional<bool> IsOwnStream(TFileSystem& files, int descriptor, const std::string& path);

enum class TWriteOutcome {
    Written,
    NotOpened,   // nothing was opened for the write, or it was refused; LastError tells why
    NotWritten,  // opened, but the data did not all reach the file; LastError tells why
};

// Writes `data` to `target`: a regular file (or a new name) is replaced as
// ReplaceThroughTemporary does and keeps its permission bits; a device or a
// pipe is written straight into. A regular file that its owner may not write
// is kept and the write fails. A name of one of the program's own streams
// (by its file: /dev/stdout, a link to it, the file the shell redirected the
// output to; on Linux also /dev/fd/N and /proc/self/fd/N by their spelling)
// is written through OpenOwnStream, at the stream's position.
TWriteOutcome WriteOutputFile(TFileSystem& files, const std::string& target, std::string_view data);

// The way the replacing writes go: the links of `target` are followed, so a
// link stays and the file it leads to is replaced. A new temporary file in
// that file's folder (a short name, a fresh one tried when it exists) is
// filled by `fill`, given `permissions` (by default the replaced file's own,
// NewFilePermissions for a new name), synced by its close and renamed over
// the file; it is removed again when any step fails. An existing file that
// is no regular file, or that its owner may not write, is kept and the
// write fails.
TWriteOutcome ReplaceThroughTemporary(TFileSystem& files, const std::string& target,
                             std::optional<std::uint32_t> permissions,
                             const std::function<bool(TFile& temporary)>& fill);

}  // namespace ombrelux
