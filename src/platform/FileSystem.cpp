#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/WideText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ombrelux {

namespace {

// Largest single read or write handed to the system; it fits the int count of
// the Windows calls.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

// A temporary name is taken by another file only by a rare coincidence, so a
// few tries with fresh names tell such a clash from a folder that refuses new files.
constexpr int kTemporaryNameAttempts = 8;

// Temporary files are named by this prefix and a random part alone, so that
// a target whose name is near the system's length limit still gets one.
constexpr std::string_view kTemporaryPrefix = ".ombrelux-";

// The system's chains of symbolic links end after 40 links (Linux's limit).
constexpr int kMaxLinks = 40;

constexpr const char* kNotRegular = "Not a regular file";
constexpr const char* kIsFolder = "Is a directory";
constexpr const char* kWriteProtected = "The file is write-protected";
constexpr const char* kLinkNotFollowed = "The link leads to no file that can be replaced";

std::string SystemReason(int error) { return std::generic_category().message(error); }

bool WantsRegularFile(TOpenMode mode) {
    return mode == TOpenMode::Read || mode == TOpenMode::ReadWrite || mode == TOpenMode::CreateNew;
}

#ifdef _WIN32

// Every call takes the name as UTF-16 (the ...W calls): the narrow calls would
// read the UTF-8 name in the ANSI code page.

using TNativeFile = HANDLE;
const TNativeFile NoFile = INVALID_HANDLE_VALUE;

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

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

std::string LastReason() { return WindowsReason(GetLastError()); }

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

TNativeFile OpenDescriptor(const std::string& path, TOpenMode mode, std::string& reason) {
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
        reason = error == ERROR_ACCESS_DENIED && IsFolder(name) ? kIsFolder : WindowsReason(error);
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
        reason = readOnly ? SystemReason(EACCES) : kNotRegular;
        CloseHandle(file);
        return NoFile;
    }
    return file;
}

std::int64_t ReadSome(TNativeFile file, void* buffer, std::size_t count) {
    DWORD done = 0;
    if (ReadFile(file, buffer, static_cast<DWORD>(count), &done, nullptr)) return done;
    // A pipe whose writer has closed its end is at its end.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

std::int64_t WriteSome(TNativeFile file, const void* data, std::size_t count) {
    DWORD done = 0;
    return WriteFile(file, data, static_cast<DWORD>(count), &done, nullptr) ? std::int64_t{done} : -1;
}

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return place;
}

std::int64_t ReadSomeAt(TNativeFile file, std::int64_t offset, void* buffer, std::size_t count) {
    OVERLAPPED place = At(offset);
    DWORD done = 0;
    if (ReadFile(file, buffer, static_cast<DWORD>(count), &done, &place)) return done;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::int64_t WriteSomeAt(TNativeFile file, std::int64_t offset, const void* data, std::size_t count) {
    OVERLAPPED place = At(offset);
    DWORD done = 0;
    return WriteFile(file, data, static_cast<DWORD>(count), &done, &place) ? std::int64_t{done} : -1;
}

bool SeekTo(TNativeFile file, std::int64_t offset) {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != 0;
}

std::int64_t SizeOf(TNativeFile file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// Windows keeps write protection in the read-only attribute: the owner's
// write bit sets or clears it.
bool ChangePermissions(TNativeFile file, std::uint32_t permissions) {
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return false;
    if ((permissions & 0200) != 0)
        info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    else
        info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0;
}

bool SyncToDisk(TNativeFile file) { return FlushFileBuffers(file) != 0; }

bool CloseDescriptor(TNativeFile file) { return CloseHandle(file) != 0; }

std::uint32_t ProcessUmask() { return 0; }

#else

using TNativeFile = int;
constexpr TNativeFile NoFile = -1;

constexpr bool IsSeparator(char c) { return c == '/'; }

std::string LastReason() { return SystemReason(errno); }

int OpenDescriptor(const std::string& path, TOpenMode mode, std::string& reason) {
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; such a
    // name is refused below, as is everything but a regular file.
    case TOpenMode::Read:
        flags |= O_RDONLY | O_NONBLOCK;
        break;
    case TOpenMode::ReadWrite:
        flags |= O_RDWR | O_NONBLOCK;
        break;
    case TOpenMode::CreateNew:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    // A pipe's open waits for the other end, as the shell's redirections do.
    case TOpenMode::ReadStream:
        flags |= O_RDONLY;
        break;
    case TOpenMode::WriteStream:
        flags |= O_WRONLY;
        break;
    }
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reason = SystemReason(errno);
        return -1;
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    const bool fits = known && !S_ISDIR(status.st_mode) &&
                      (WantsRegularFile(mode) ? S_ISREG(status.st_mode)
                                              : mode != TOpenMode::WriteStream || !S_ISREG(status.st_mode));
    // Taking away the owner's write permission is how a user keeps a file as
    // it is; root's open would pass over it, as Windows' does not over the
    // read-only attribute.
    const bool writeProtected = fits && mode == TOpenMode::ReadWrite && (status.st_mode & S_IWUSR) == 0;
    const int statusFlags = fits && !writeProtected ? ::fcntl(fd, F_GETFL) : -1;
    if (!fits || writeProtected || statusFlags == -1 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        reason = writeProtected         ? SystemReason(EACCES)
                 : !known || fits       ? SystemReason(errno)
                 : S_ISDIR(status.st_mode) ? kIsFolder
                                         : kNotRegular;
        ::close(fd);
        return -1;
    }
    return fd;
}

std::int64_t ReadSome(int fd, void* buffer, std::size_t count) {
    ssize_t done = 0;
    do {
        done = ::read(fd, buffer, count);
    } while (done < 0 && errno == EINTR);
    return done;
}

std::int64_t WriteSome(int fd, const void* data, std::size_t count) {
    ssize_t done = 0;
    do {
        done = ::write(fd, data, count);
    } while (done < 0 && errno == EINTR);
    return done;
}

std::int64_t ReadSomeAt(int fd, std::int64_t offset, void* buffer, std::size_t count) {
    if (offset > std::numeric_limits<off_t>::max()) {
        errno = EINVAL;
        return -1;
    }
    ssize_t done = 0;
    do {
        done = ::pread(fd, buffer, count, static_cast<off_t>(offset));
    } while (done < 0 && errno == EINTR);
    return done;
}

std::int64_t WriteSomeAt(int fd, std::int64_t offset, const void* data, std::size_t count) {
    if (offset > std::numeric_limits<off_t>::max()) {
        errno = EFBIG;
        return -1;
    }
    ssize_t done = 0;
    do {
        done = ::pwrite(fd, data, count, static_cast<off_t>(offset));
    } while (done < 0 && errno == EINTR);
    return done;
}

bool SeekTo(int fd, std::int64_t offset) {
    if (offset > std::numeric_limits<off_t>::max())
        return false;
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

std::int64_t SizeOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return -1;
    return status.st_size;
}

bool ChangePermissions(int fd, std::uint32_t permissions) {
    return ::fchmod(fd, static_cast<mode_t>(permissions & 0777)) == 0;
}

bool SyncToDisk(int fd) {
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Not retried on EINTR: the descriptor is released either way.
bool CloseDescriptor(int fd) { return ::close(fd) == 0; }

// The umask can only be read by setting it; the program changes files from
// one thread only, so no file is made in between.
std::uint32_t ProcessUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<std::uint32_t>(mask);
}

#endif

class TSystemFile final : public TFile {
public:
    TSystemFile(TFileSystem& owner, TNativeFile fd, bool syncOnClose) : Owner(owner), Fd(fd), SyncOnClose(syncOnClose) {}

    ~TSystemFile() override {
        if (Fd != NoFile)
            CloseDescriptor(Fd);
    }

    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;

    bool Seek(std::int64_t offset) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        if (offset < 0)
            return Failed(SystemReason(EINVAL));
        return SeekTo(Fd, offset) || Failed(LastReason());
    }

    std::int64_t Size() override {
        if (Fd == NoFile) {
            Failed(SystemReason(EBADF));
            return -1;
        }
        const std::int64_t size = SizeOf(Fd);
        if (size < 0)
            Failed(LastReason());
        return size;
    }

    bool Read(void* buffer, std::size_t count) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        auto* next = static_cast<unsigned char*>(buffer);
        while (count > 0) {
            const std::int64_t done = ReadUpTo(next, count);
            if (done <= 0) {
                if (done == 0)
                    Owner.SetLastError("Unexpected end of file");
                return false;
            }
            next += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    std::int64_t ReadUpTo(void* buffer, std::size_t count) override {
        if (Fd == NoFile) {
            Failed(SystemReason(EBADF));
            return -1;
        }
        const std::int64_t done = ReadSome(Fd, buffer, std::min(count, kMaxTransfer));
        if (done < 0)
            Failed(LastReason());
        return done;
    }

    bool Write(const void* data, std::size_t count) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        const auto* next = static_cast<const unsigned char*>(data);
        while (count > 0) {
            const std::int64_t done = WriteSome(Fd, next, std::min(count, kMaxTransfer));
            if (done <= 0) {
                WriteFailed = true;
                return Failed(done == 0 ? SystemReason(ENOSPC) : LastReason());
            }
            next += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        if (offset < 0)
            return Failed(SystemReason(EINVAL));
        auto* next = static_cast<unsigned char*>(buffer);
        while (count > 0) {
            const std::int64_t done = ReadSomeAt(Fd, offset, next, std::min(count, kMaxTransfer));
            if (done <= 0)
                return Failed(done == 0 ? "Unexpected end of file" : LastReason());
            next += done;
            offset += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    bool WriteAt(std::int64_t offset, const void* data, std::size_t count) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        if (offset < 0)
            return Failed(SystemReason(EINVAL));
        const auto* next = static_cast<const unsigned char*>(data);
        while (count > 0) {
            const std::int64_t done = WriteSomeAt(Fd, offset, next, std::min(count, kMaxTransfer));
            // Each positional write answers for itself: the close of the
            // handle does not report it again.
            if (done <= 0)
                return Failed(done == 0 ? SystemReason(ENOSPC) : LastReason());
            next += done;
            offset += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    bool SetPermissions(std::uint32_t permissions) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        return ChangePermissions(Fd, permissions) || Failed(LastReason());
    }

    bool Close() override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        bool closed = !WriteFailed;
        if (SyncOnClose && !SyncToDisk(Fd))
            closed = Failed(LastReason());
        if (!CloseDescriptor(Fd))
            closed = Failed(LastReason());
        Fd = NoFile;
        return closed;
    }

private:
    // Always false, so that a failure reads `return Failed(reason);`.
    bool Failed(std::string reason) {
        Owner.SetLastError(std::move(reason));
        return false;
    }

    TFileSystem& Owner;
    TNativeFile Fd;
    bool SyncOnClose;
    bool WriteFailed = false;
};

class TSystemFileSystem final : public TFileSystem {
public:
    std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) override {
        std::string reason;
        const TNativeFile fd = OpenDescriptor(path, mode, reason);
        if (fd == NoFile) {
            SetLastError(reason);
            return nullptr;
        }
        // A new file is the backup copy or a written document: it must be on
        // the disk before it is renamed over the old one.
        return std::make_unique<TSystemFile>(*this, fd, mode == TOpenMode::CreateNew);
    }

#ifdef _WIN32
    // The backup and the written documents replace their old file through this.
    bool Rename(const std::string& from, const std::string& to) override {
        return MoveFileExW(WideText(from).c_str(), WideText(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
               Failed(GetLastError());
    }

    bool Remove(const std::string& path) override {
        return DeleteFileW(WideText(path).c_str()) || Failed(GetLastError());
    }

    std::optional<TFileStatus> Status(const std::string& path) override {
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
            Failed(error);
            return std::nullopt;
        }
        const DWORD type = GetFileType(file);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = type != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info);
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (!known) {
            Failed(error);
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
    std::optional<std::string> ResolveLinks(const std::string& path) override {
        const std::wstring name = WideText(path);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            return path;
        const HANDLE file = OpenForAttributes(name);
        if (file == INVALID_HANDLE_VALUE) {
            Failed(GetLastError());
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
            Failed(error);
            return std::nullopt;
        }
        final.resize(length);
        return Utf8Text(final);
    }

    std::optional<bool> SameFile(const std::string& a, const std::string& b) override {
        BY_HANDLE_FILE_INFORMATION first{};
        BY_HANDLE_FILE_INFORMATION second{};
        const std::optional<bool> firstKnown = Identify(a, first);
        if (!firstKnown) return std::nullopt;
        const std::optional<bool> secondKnown = Identify(b, second);
        if (!secondKnown) return std::nullopt;
        // A name that leads to no file, to a device or to a pipe is no other file's name.
        if (!*firstKnown || !*secondKnown) return false;
        return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
               first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
    }

private:
    // True when the name leads to a disk file, whose index `info` then holds;
    // false when it leads to no file, or to a device or a pipe, which have no
    // index; nothing when the file could not be looked at (the reason is the
    // last error).
    std::optional<bool> Identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const std::wstring name = WideText(path);
        if (IsDosDeviceName(name)) return false;
        const HANDLE file = OpenForAttributes(name);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
            Failed(error);
            return std::nullopt;
        }
        const bool disk = GetFileType(file) == FILE_TYPE_DISK;
        const bool known = !disk || GetFileInformationByHandle(file, &info) != 0;
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (!known) {
            Failed(error);
            return std::nullopt;
        }
        return disk;
    }

    bool Failed(DWORD error) {
        SetLastError(WindowsReason(error));
        return false;
    }
#else
    bool Rename(const std::string& from, const std::string& to) override {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), error);
        return Succeeded(error);
    }

    bool Remove(const std::string& path) override {
        std::error_code error;
        const bool removed = std::filesystem::remove(std::filesystem::path(path), error);
        if (!removed && !error)
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        return Succeeded(error);
    }

    std::optional<TFileStatus> Status(const std::string& path) override {
        std::error_code error;
        const auto status = std::filesystem::status(std::filesystem::path(path), error);
        TFileStatus result;
        switch (status.type()) {
        case std::filesystem::file_type::not_found:
            return result;
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::unknown:
            Succeeded(error ? error : std::make_error_code(std::errc::io_error));
            return std::nullopt;
        case std::filesystem::file_type::regular:
            result.Kind = TFileKind::Regular;
            break;
        case std::filesystem::file_type::directory:
            result.Kind = TFileKind::Folder;
            break;
        default:
            result.Kind = TFileKind::Other;
            break;
        }
        result.Permissions = static_cast<std::uint32_t>(status.permissions() & std::filesystem::perms::all);
        return result;
    }

    std::optional<std::string> ResolveLinks(const std::string& path) override {
        std::filesystem::path current(path);
        for (int links = 0; links <= kMaxLinks; ++links) {
            std::error_code error;
            const auto status = std::filesystem::symlink_status(current, error);
            if (status.type() != std::filesystem::file_type::symlink) {
                if (error && status.type() != std::filesystem::file_type::not_found) {
                    Succeeded(error);
                    return std::nullopt;
                }
                return current.string();
            }
            const std::filesystem::path target = std::filesystem::read_symlink(current, error);
            if (error) {
                Succeeded(error);
                return std::nullopt;
            }
            current = target.is_absolute() ? target : current.parent_path() / target;
        }
        Succeeded(std::make_error_code(std::errc::too_many_symbolic_link_levels));
        return std::nullopt;
    }

    std::optional<bool> SameFile(const std::string& a, const std::string& b) override {
        std::error_code error;
        const bool same = std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
        // Two names that both lead to no file are an error to the library.
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return false;
        if (!Succeeded(error)) return std::nullopt;
        return same;
    }

private:
    bool Succeeded(const std::error_code& error) {
        if (!error)
            return true;
        SetLastError(SystemReason(error.value()));
        return false;
    }
#endif
};

std::string UniqueSuffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(generator()));
    return text;
}

// The temporary file's name: in the folder of `target`.
std::string TemporaryNameBeside(const std::string& target) {
    const auto separator = std::find_if(target.rbegin(), target.rend(), IsSeparator);
    const std::string folder(target.begin(), separator.base());
    return folder + std::string(kTemporaryPrefix) + UniqueSuffix() + ".tmp";
}

bool CopyBytes(TFile& input, TFile& output, std::int64_t size) {
    std::vector<unsigned char> buffer(kCopyChunk);
    auto remaining = static_cast<std::uint64_t>(size);
    while (remaining > 0) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kCopyChunk));
        if (!input.Read(buffer.data(), count) || !output.Write(buffer.data(), count))
            return false;
        remaining -= count;
    }
    return true;
}

bool Refuse(TFileSystem& files, const char* reason) {
    files.SetLastError(reason);
    return false;
}

// The names by which Linux hands a process its own open descriptors, as
// spelled after the working folder and any "." and ".." are taken in:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N.
// Windows has none: CON and NUL are devices of their own.
#ifdef _WIN32
std::optional<int> OwnStreamDescriptor(const std::string&) { return std::nullopt; }
#else
std::optional<int> OwnStreamDescriptor(const std::string& path) {
    std::error_code error;
    const std::string name = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error)
        return std::nullopt;
    constexpr std::pair<std::string_view, int> kStandardNames[] = {
        {"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}};
    for (const auto& [standard, descriptor] : kStandardNames) {
        if (name == standard)
            return descriptor;
    }
    for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0)
            continue;
        const std::string_view number = std::string_view(name).substr(folder.size());
        // The system spells the numbers in digits without leading zeros, and knows no other spelling.
        const bool digits = std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || (number.size() > 1 && number.front() == '0'))
            return std::nullopt;
        int descriptor = -1;
        const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), descriptor);
        if (failure != std::errc() || end != number.data() + number.size())
            return std::nullopt;
        return descriptor;
    }
    return std::nullopt;
}
#endif

bool WriteAndClose(TFile& stream, std::string_view data) {
    const bool written = stream.Write(data.data(), data.size());
    return stream.Close() && written;
}

}  // namespace

namespace {

// Which of the standard streams were closed when the program started.
bool ClosedAtStart[3] = {false, false, false};

}  // namespace

void ReserveClosedStandardStreams() {
#ifndef _WIN32
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The null device opened the other way round: a read of the stand-in
        // for the input, or a write of that for the output, fails with EBADF.
        const int standIn = ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        if (standIn < 0) continue;
        if (standIn != descriptor) {
            ::dup2(standIn, descriptor);
            ::close(standIn);
        }
        ClosedAtStart[descriptor] = true;
    }
#endif
}

std::unique_ptr<TFile> OpenOwnStream(TFileSystem& files, int descriptor) {
    if (descriptor >= 0 && descriptor < 3 && ClosedAtStart[descriptor]) {
        files.SetLastError(SystemReason(EBADF));
        return nullptr;
    }
#ifdef _WIN32
    constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const HANDLE own = descriptor >= 0 && descriptor < 3 ? GetStdHandle(kStandardHandles[descriptor]) : nullptr;
    if (own == nullptr || own == INVALID_HANDLE_VALUE) {
        files.SetLastError(SystemReason(EBADF));
        return nullptr;
    }
    HANDLE copy = NoFile;
    if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        files.SetLastError(LastReason());
        return nullptr;
    }
#else
    // A copy of the descriptor shares the stream's position and append mode.
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        files.SetLastError(LastReason());
        return nullptr;
    }
#endif
    return std::make_unique<TSystemFile>(files, copy, false);
}

TFileSystem& SystemFileSystem() {
    static TSystemFileSystem files;
    return files;
}

std::uint32_t NewFilePermissions() { return 0666 & ~ProcessUmask(); }

bool ReplaceThroughTemporary(TFileSystem& files, const std::string& target,
                             std::optional<std::uint32_t> permissions,
                             const std::function<bool(TFile& temporary)>& fill) {
    const auto status = files.Status(target);
    if (!status)
        return false;
    switch (status->Kind) {
    case TFileKind::Folder:
        return Refuse(files, kIsFolder);
    case TFileKind::Other:
        return Refuse(files, kNotRegular);
    case TFileKind::Regular:
        // Taking away the write permission is how a user keeps a file as it is.
        if (!status->OwnerMayWrite())
            return Refuse(files, kWriteProtected);
        break;
    case TFileKind::Missing:
        break;
    }
    const auto final = files.ResolveLinks(target);
    if (!final)
        return false;
    // The system's own links (/dev/stdout, /proc/self/fd/1) may name no path
    // that leads back to the file.
    if (status->Kind == TFileKind::Regular && *final != target) {
        const std::optional<bool> followed = files.SameFile(target, *final);
        if (!followed)
            return false;
        if (!*followed)
            return Refuse(files, kLinkNotFollowed);
    }
    const std::uint32_t bits =
        permissions.value_or(status->Kind == TFileKind::Regular ? status->Permissions : NewFilePermissions());

    std::string temporary;
    std::unique_ptr<TFile> output;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !output; ++attempt) {
        temporary = TemporaryNameBeside(*final);
        output = files.Open(temporary, TOpenMode::CreateNew);
    }
    if (!output)
        return false;

    bool written = output->SetPermissions(bits) && fill(*output);
    written = output->Close() && written;
    written = written && files.Rename(temporary, *final);
    if (!written) {
        const std::string reason = files.LastError();
        files.Remove(temporary);
        files.SetLastError(reason);
    }
    return written;
}

TCopyOutcome CopyFileReplacing(TFileSystem& files, const std::string& source, const std::string& target) {
    if (source == target)
        return TCopyOutcome::SameFile;
    auto input = files.Open(source, TOpenMode::Read);
    if (!input)
        return TCopyOutcome::Failed;
    const auto status = files.Status(source);
    if (!status) {
        input->Close();
        return TCopyOutcome::Failed;
    }
    // A link to the source, or a hard link of it, would be replaced by a copy
    // of the file that the next write changes: no earlier state would be kept.
    // A comparison that cannot look is no answer, so nothing is copied then.
    const std::optional<bool> same = files.SameFile(source, target);
    if (!same || *same) {
        const std::string reason = files.LastError();
        input->Close();
        files.SetLastError(reason);
        return same ? TCopyOutcome::SameFile : TCopyOutcome::Failed;
    }
    const std::int64_t size = input->Size();
    if (size < 0) {
        input->Close();
        return TCopyOutcome::Failed;
    }

    bool inputOpen = true;
    const bool copied = ReplaceThroughTemporary(files, target, status->Permissions, [&](TFile& output) {
        const bool done = CopyBytes(*input, output, size);
        // Closed before the rename: Windows does not replace a file that is open.
        input->Close();
        inputOpen = false;
        return done;
    });
    if (inputOpen)
        input->Close();
    return copied ? TCopyOutcome::Copied : TCopyOutcome::Failed;
}

bool WriteOutputFile(TFileSystem& files, const std::string& target, std::string_view data) {
    // Opened anew by its name, the file behind a stream of the program's own
    // would be written from its start, or replaced.
    if (const std::optional<int> descriptor = OwnStreamDescriptor(target)) {
        auto stream = OpenOwnStream(files, *descriptor);
        return stream && WriteAndClose(*stream, data);
    }
    const auto status = files.Status(target);
    if (!status)
        return false;
    // A device or a pipe is written as the shell's redirection writes it;
    // putting a regular file in its place would break what reads it.
    if (status->Kind == TFileKind::Other) {
        auto stream = files.Open(target, TOpenMode::WriteStream);
        return stream && WriteAndClose(*stream, data);
    }
    return ReplaceThroughTemporary(files, target, std::nullopt,
                                   [&](TFile& output) { return output.Write(data.data(), data.size()); });
}

std::optional<std::string> ReadWholeFile(TFileSystem& files, const std::string& path, std::size_t limit) {
    auto file = files.Open(path, TOpenMode::ReadStream);
    if (!file)
        return std::nullopt;
    std::string text;
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        const std::size_t room = limit - std::min(limit, text.size()) + 1;
        const std::int64_t count = file->ReadUpTo(buffer.data(), std::min(buffer.size(), room));
        if (count < 0) {
            file->Close();
            return std::nullopt;
        }
        text.append(buffer.data(), static_cast<std::size_t>(count));
        if (count == 0 || text.size() > limit)
            break;
    }
    if (!file->Close())
        return std::nullopt;
    return text;
}

}  // namespace ombrelux
