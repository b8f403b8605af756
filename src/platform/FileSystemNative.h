#pragma once

// What the file layer asks of the operating system. FileSystem.cpp holds
// what both systems share and reaches the system only through these calls;
// FileSystemPosix.cpp and FileSystemWindows.cpp define them, and the build
// compiles the one of the system it builds for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace ombrelux::FileSystemNative {

// An open file: a descriptor, or a Windows handle held as its number.
using TNativeFile = std::intptr_t;
inline constexpr TNativeFile NoFile = -1;

// Reasons that no system words, given as Linux would word them.
inline constexpr const char* NotRegularReason = "Not a regular file";
inline constexpr const char* IsFolderReason = "Is a directory";

// The C library's wording of `error` ("No such file or directory").
std::string SystemReason(int error);

inline bool WantsRegularFile(TOpenMode mode) {
    return mode == TOpenMode::Read || mode == TOpenMode::ReadWrite || mode == TOpenMode::CreateNew;
}

// The characters that end a folder's name in a path.
bool IsSeparator(char c);
// The reason of the system call that failed last in this thread.
std::string LastReason();

// NoFile on failure, with the reason in `reason`; a file of a kind that
// `mode` does not take is closed again and refused.
TNativeFile OpenFile(const std::string& path, TOpenMode mode, std::string& reason);
// The count transferred, 0 at the end of the input, -1 on failure (LastReason).
std::int64_t ReadSome(TNativeFile file, void* buffer, std::size_t count);
std::int64_t WriteSome(TNativeFile file, const void* data, std::size_t count);
std::int64_t ReadSomeAt(TNativeFile file, std::int64_t offset, void* buffer, std::size_t count);
std::int64_t WriteSomeAt(TNativeFile file, std::int64_t offset, const void* data, std::size_t count);
bool SeekTo(TNativeFile file, std::int64_t offset);
std::int64_t SizeOf(TNativeFile file);  // -1 on failure
bool ChangePermissions(TNativeFile file, std::uint32_t permissions);
// Nothing on failure (LastReason).
std::optional<TFileIdentity> IdentityOf(TNativeFile file);
enum class TTryLock { Locked, Busy, Failed };
// One try at the program's lock, without waiting. A file system that keeps
// no locks gives Locked.
TTryLock TryLock(TNativeFile file, TLockKind kind);
void Unlock(TNativeFile file);
bool SyncToDisk(TNativeFile file);
// The file is released even when the close reports a failure.
bool CloseFile(TNativeFile file);

// The process's umask; 0 where the system has none.
std::uint32_t ProcessUmask();
// A new handle of the program's own stream `descriptor`, sharing its
// position; NoFile, with the reason in `reason`, when it is not open.
TNativeFile DuplicateOwnStream(int descriptor, std::string& reason);
// The descriptor that `path` names when it is one of the names by which the
// system hands a process its own open descriptors.
std::optional<int> OwnStreamDescriptor(const std::string& path);

// The file system's operations by name; a failure leaves its reason in the
// LastError of `files`.
bool RenameFile(TFileSystem& files, const std::string& from, const std::string& to);
bool RemoveFile(TFileSystem& files, const std::string& path);
std::optional<TFileStatus> FileStatus(TFileSystem& files, const std::string& path);
std::optional<std::string> ResolveLinks(TFileSystem& files, const std::string& path);
std::optional<TFileIdentity> FileIdentity(TFileSystem& files, const std::string& path);

}  // namespace ombrelux::FileSystemNative
