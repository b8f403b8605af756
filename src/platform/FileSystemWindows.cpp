// The file layer's calls on Windows. Every call takes the name as UTF-16 (the
// ...W calls): the narrow calls would read the UTF-8 name in the ANSI code
// page.

#include <cerrno>
#include <cstring>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/FileSystemNative.h"
#include "platform/WideText.h"

namespace ombrelux {

namespace FileSystemNative {

namespace {

HANDLE Handle(TNativeFile file) { return reinterpret_cast<HANDLE>(file); }

TNativeFile Native(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? NoFile : reinterpret_cast<TNativeFile>(handle);
}

// The reasons that both systems know read as they read on Linux; the others
// as Windows words them.
std::string WindowsReason(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return SystemReason(ENOENT);
    case ERROR_ACCESS_DENIED:
        return SystemReason(EACCES);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return SystemReason(EEXIST);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemReason(ENOSPC);
    default:
        break;
    }
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Utf8Text(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' || reason.back() == '\r' ||
                               reason.back() == '\n'))
        reason.pop_back();
    return reason.empty() ? "Windows error " + std::to_string(error) : reason;
}

// Always false, so that a failure reads `return Failed(files, error);`.
bool Failed(TFileSystem& files, DWORD error) {
    files.SetLastError(WindowsReason(error));
    return false;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle that reads no data, for the attributes of a file, a folder or a device.
HANDLE OpenForAttributes(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Windows takes the DOS device names (NUL, CON, COM1; in some versions also
// with a folder or an extension, "C:\Hry\nul.txt") for a device, whose full
// name it gives as "\\.\<device>". A name that begins with two separators
// ("\\.\PhysicalDrive0", "\\server\share") is none of them.
bool IsDosDeviceName(const std::wstring& path) {
    const auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1]))
        return false;
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return false;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    return length > 0 && length < size && full.compare(0, 4, L"\\\\.\\") == 0;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return place;
}

// The writers' lock: one byte far beyond the end of any real file, so that
// no read or write of another program ever meets it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;

OVERLAPPED LockPlace() {
    OVERLAPPED place{};
    place.Offset = kLockOffsetLow;
    place.OffsetHigh = kLockOffsetHigh;
    return place;
}

// Nothing when the handle could not be looked at (GetLastError tells why).
// A device or a pipe has no file index.
std::optional<TFileIdentity> HandleIdentity(HANDLE file) {
    TFileIdentity identity;
    if (GetFileType(file) != FILE_TYPE_DISK) return identity;
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) return std::nullopt;
    identity.Known = true;
    identity.Links = standard.DeletePending ? 0 : standard.NumberOfLinks;
    identity.Size = standard.EndOfFile.QuadPart;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        identity.Device = info.dwVolumeSerialNumber;
        identity.Index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        identity.Permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
        return identity;
    }
    // Wine cannot tell the volume of a handle it made of a Linux descriptor;
    // the file's own index it can.
    FILE_ID_INFO id{};
    if (!GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) return std::nullopt;
    std::memcpy(&identity.Index, id.FileId.Identifier, sizeof identity.Index);
    identity.DeviceKnown = false;
    identity.Permissions = 0666;
    return identity;
}

}  // namespace

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string LastReason() { return WindowsReason(GetLastError()); }

TNativeFile OpenFile(const std::string& path, TOpenMode mode, std::string& reason) {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    // Other programs may read and write the file meanwhile; a new temporary
    // file is this program's alone until it is renamed.
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (mode) {
    case TOpenMode::Read:
    case TOpenMode::ReadStream:
        break;
    case TOpenMode::ReadWrite:
        access |= GENERIC_WRITE;
        break;
    case TOpenMode::CreateNew:
        access = GENERIC_WRITE;
        disposition = CREATE_NEW;
        share = 0;
        break;
    case TOpenMode::WriteStream:
        access = GENERIC_WRITE;
        break;
    }
    const std::wstring name = WideText(path);
    const HANDLE file =
        CreateFileW(name.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        reason = error == ERROR_ACCESS_DENIED && IsFolder(name) ? IsFolderReason : WindowsReason(error);
        return NoFile;
    }
    // A disk file is a regular file here: a folder does not open without
    // FILE_FLAG_BACKUP_SEMANTICS. NUL and CON are characters, pipes are pipes.
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    const bool fits = WantsRegularFile(mode) ? disk : mode != TOpenMode::WriteStream || !disk;
    // Windows refuses to write a file with the read-only attribute whoever
    // asks; Wine run by root leaves that to Linux, which lets root write.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool readOnly = disk && (access & GENERIC_WRITE) != 0 && GetFileInformationByHandle(file, &info) &&
                          (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (!fits || readOnly) {
        reason = readOnly ? SystemReason(EACCES) : NotRegularReason;
        CloseHandle(file);
        return NoFile;
    }
    return Native(file);
}

std::int64_t ReadSome(TNativeFile file, void* buffer, std::size_t count) {
    DWORD done = 0;
    if (ReadFile(Handle(file), buffer, static_cast<DWORD>(count), &done, nullptr)) return done;
    // A pipe whose writer has closed its end is at its end.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

std::int64_t WriteSome(TNativeFile file, const void* data, std::size_t count) {
    DWORD done = 0;
    return WriteFile(Handle(file), data, static_cast<DWORD>(count), &done, nullptr) ? std::int64_t{done} : -1;
}

std::int64_t ReadSomeAt(TNativeFile file, std::int64_t offset, void* buffer, std::size_t count) {
    OVERLAPPED place = At(offset);
    DWORD done = 0;
    if (ReadFile(Handle(file), buffer, static_cast<DWORD>(count), &done, &place)) return done;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::int64_t WriteSomeAt(TNativeFile file, std::int64_t offset, const void* data, std::size_t count) {
    OVERLAPPED place = At(offset);
    DWORD done = 0;
    return WriteFile(Handle(file), data, static_cast<DWORD>(count), &done, &place) ? std::int64_t{done} : -1;
}

bool SeekTo(TNativeFile file, std::int64_t offset) {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    return SetFilePointerEx(Handle(file), distance, nullptr, FILE_BEGIN) != 0;
}

std::int64_t SizeOf(TNativeFile file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(Handle(file), &size) ? size.QuadPart : -1;
}

// Windows keeps write protection in the read-only attribute: the owner's
// write bit sets or clears it.
bool ChangePermissions(TNativeFile file, std::uint32_t permissions) {
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(Handle(file), FileBasicInfo, &info, sizeof info)) return false;
    if ((permissions & 0200) != 0)
        info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    else
        info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(Handle(file), FileBasicInfo, &info, sizeof info) != 0;
}

std::optional<TFileIdentity> IdentityOf(TNativeFile file) { return HandleIdentity(Handle(file)); }

TTryLock TryLock(TNativeFile file, TLockKind kind) {
    OVERLAPPED place = LockPlace();
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == TLockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(Handle(file), flags, 0, 1, 0, &place))
        return TTryLock::Locked;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION) return TTryLock::Busy;
    // A network share that keeps no locks: the write goes on as it did
    // before there was a lock.
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return TTryLock::Locked;
    return TTryLock::Failed;
}

void Unlock(TNativeFile file) {
    OVERLAPPED place = LockPlace();
    UnlockFileEx(Handle(file), 0, 1, 0, &place);
}

bool SyncToDisk(TNativeFile file) { return FlushFileBuffers(Handle(file)) != 0; }

bool CloseFile(TNativeFile file) { return CloseHandle(Handle(file)) != 0; }

std::uint32_t ProcessUmask() { return 0; }

TNativeFile DuplicateOwnStream(int descriptor, std::string& reason) {
    constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE own = descriptor >= 0 && descriptor < 3 ? GetStdHandle(kStandardHandles[descriptor]) : nullptr;
    if (own == nullptr || own == INVALID_HANDLE_VALUE) {
        reason = SystemReason(EBADF);
        return NoFile;
    }
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        reason = LastReason();
        return NoFile;
    }
    return Native(copy);
}

// Windows hands a process no names of its own streams: CON and NUL are
// devices of their own.
std::optional<int> OwnStreamDescriptor(const std::string&) { return std::nullopt; }

// The backup and the written documents replace their old file through this.
bool RenameFile(TFileSystem& files, const std::string& from, const std::string& to) {
    return MoveFileExW(WideText(from).c_str(), WideText(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           Failed(files, GetLastError());
}

bool RemoveFile(TFileSystem& files, const std::string& path) {
    return DeleteFileW(WideText(path).c_str()) || Failed(files, GetLastError());
}

std::optional<TFileStatus> FileStatus(TFileSystem& files, const std::string& path) {
    TFileStatus result;
    const std::wstring name = WideText(path);
    // A device name is a device whether it opens or not: the console
    // opens only where there is one.
    if (IsDosDeviceName(name)) {
        result.Kind = TFileKind::Other;
        result.Permissions = 0666;
        return result;
    }
    const HANDLE file = OpenForAttributes(name);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return result;
        Failed(files, error);
        return std::nullopt;
    }
    const DWORD type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = type != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!known) {
        Failed(files, error);
        return std::nullopt;
    }
    if (type != FILE_TYPE_DISK) {
        result.Kind = TFileKind::Other;
        result.Permissions = 0666;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        result.Kind = TFileKind::Folder;
        result.Permissions = 0777;
    } else {
        result.Kind = TFileKind::Regular;
        result.Permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    }
    return result;
}

// A symbolic link or junction leads to the final name the system gives
// the file it opens; a name that is no link is itself.
std::optional<std::string> ResolveLinks(TFileSystem& files, const std::string& path) {
    const std::wstring name = WideText(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    const HANDLE file = OpenForAttributes(name);
    if (file == INVALID_HANDLE_VALUE) {
        Failed(files, GetLastError());
        return std::nullopt;
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (length == 0 || length >= final.size()) {
        Failed(files, error);
        return std::nullopt;
    }
    final.resize(length);
    return Utf8Text(final);
}

std::optional<TFileIdentity> FileIdentity(TFileSystem& files, const std::string& path) {
    const std::wstring name = WideText(path);
    if (IsDosDeviceName(name)) return TFileIdentity{};
    const HANDLE file = OpenForAttributes(name);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TFileIdentity{};
        Failed(files, error);
        return std::nullopt;
    }
    const std::optional<TFileIdentity> identity = HandleIdentity(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!identity) Failed(files, error);
    return identity;
}

}  // namespace FileSystemNative

// Windows numbers no handles 0, 1 and 2: a file opened later cannot take
// the place of a standard stream the program was started without.
void ReserveClosedStandardStreams() {}

}  // namespace ombrelux
