// The file layer's calls on Linux and the other POSIX systems.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystemNative.h"

namespace ombrelux {

namespace FileSystemNative {

namespace {

// The system's chains of symbolic links end after 40 links (Linux's limit).
constexpr int kMaxLinks = 40;

// Which of the standard streams were closed when the program started.
bool ClosedAtStart[3] = {false, false, false};

int Descriptor(TNativeFile file) { return static_cast<int>(file); }

TFileIdentity IdentityFrom(const struct stat& status) {
    TFileIdentity identity;
    identity.Known = true;
    identity.Device = static_cast<std::uint64_t>(status.st_dev);
    identity.Index = static_cast<std::uint64_t>(status.st_ino);
    identity.Links = static_cast<std::uint64_t>(status.st_nlink);
    identity.Permissions = static_cast<std::uint32_t>(status.st_mode & 0777);
    identity.Size = static_cast<std::int64_t>(status.st_size);
    return identity;
}

// True when there is no error; else the reason goes to `files`.
bool Succeeded(TFileSystem& files, const std::error_code& error) {
    if (!error)
        return true;
    files.SetLastError(SystemReason(error.value()));
    return false;
}

}  // namespace

bool IsSeparator(char c) { return c == '/'; }

std::string LastReason() { return SystemReason(errno); }

TNativeFile OpenFile(const std::string& path, TOpenMode mode, std::string& reason) {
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
        return NoFile;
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
                 : S_ISDIR(status.st_mode) ? IsFolderReason
                                         : NotRegularReason;
        ::close(fd);
        return NoFile;
    }
    return fd;
}

std::int64_t ReadSome(TNativeFile file, void* buffer, std::size_t count) {
    ssize_t done = 0;
    do {
        done = ::read(Descriptor(file), buffer, count);
    } while (done < 0 && errno == EINTR);
    return done;
}

std::int64_t WriteSome(TNativeFile file, const void* data, std::size_t count) {
    ssize_t done = 0;
    do {
        done = ::write(Descriptor(file), data, count);
    } while (done < 0 && errno == EINTR);
    return done;
}

std::int64_t ReadSomeAt(TNativeFile file, std::int64_t offset, void* buffer, std::size_t count) {
    if (offset > std::numeric_limits<off_t>::max()) {
        errno = EINVAL;
        return -1;
    }
    ssize_t done = 0;
    do {
        done = ::pread(Descriptor(file), buffer, count, static_cast<off_t>(offset));
    } while (done < 0 && errno == EINTR);
    return done;
}

std::int64_t WriteSomeAt(TNativeFile file, std::int64_t offset, const void* data, std::size_t count) {
    if (offset > std::numeric_limits<off_t>::max()) {
        errno = EFBIG;
        return -1;
    }
    ssize_t done = 0;
    do {
        done = ::pwrite(Descriptor(file), data, count, static_cast<off_t>(offset));
    } while (done < 0 && errno == EINTR);
    return done;
}

bool SeekTo(TNativeFile file, std::int64_t offset) {
    if (offset > std::numeric_limits<off_t>::max())
        return false;
    return ::lseek(Descriptor(file), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

std::int64_t SizeOf(TNativeFile file) {
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0)
        return -1;
    return status.st_size;
}

bool ChangePermissions(TNativeFile file, std::uint32_t permissions) {
    return ::fchmod(Descriptor(file), static_cast<mode_t>(permissions & 0777)) == 0;
}

std::optional<TFileIdentity> IdentityOf(TNativeFile file) {
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0)
        return std::nullopt;
    return IdentityFrom(status);
}

// flock's lock belongs to the open file, not to the process as fcntl's does:
// another handle of this program on the same file does not let it go.
TTryLock TryLock(TNativeFile file, TLockKind kind) {
    const int operation = kind == TLockKind::Exclusive ? LOCK_EX : LOCK_SH;
    int result = 0;
    do {
        result = ::flock(Descriptor(file), operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return TTryLock::Locked;
    if (errno == EWOULDBLOCK)
        return TTryLock::Busy;
    // Some network file systems keep no locks: the write goes on as it did
    // before there was a lock.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
        return TTryLock::Locked;
    return TTryLock::Failed;
}

void Unlock(TNativeFile file) { ::flock(Descriptor(file), LOCK_UN); }

bool SyncToDisk(TNativeFile file) {
    int result = 0;
    do {
        result = ::fsync(Descriptor(file));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Not retried on EINTR: the descriptor is released either way.
bool CloseFile(TNativeFile file) { return ::close(Descriptor(file)) == 0; }

// The umask can only be read by setting it; the program changes files from
// one thread only, so no file is made in between.
std::uint32_t ProcessUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<std::uint32_t>(mask);
}

TNativeFile DuplicateOwnStream(int descriptor, std::string& reason) {
    if (descriptor >= 0 && descriptor < 3 && ClosedAtStart[descriptor]) {
        reason = SystemReason(EBADF);
        return NoFile;
    }
    // A copy of the descriptor shares the stream's position and append mode.
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        reason = LastReason();
        return NoFile;
    }
    return copy;
}

// Linux's names, as spelled after the working folder and any "." and ".."
// are taken in: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N.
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

bool RenameFile(TFileSystem& files, const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), error);
    return Succeeded(files, error);
}

bool RemoveFile(TFileSystem& files, const std::string& path) {
    std::error_code error;
    const bool removed = std::filesystem::remove(std::filesystem::path(path), error);
    if (!removed && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    return Succeeded(files, error);
}

std::optional<TFileStatus> FileStatus(TFileSystem& files, const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(path), error);
    TFileStatus result;
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
        return result;
    case std::filesystem::file_type::none:
    case std::filesystem::file_type::unknown:
        Succeeded(files, error ? error : std::make_error_code(std::errc::io_error));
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

std::optional<std::string> ResolveLinks(TFileSystem& files, const std::string& path) {
    std::filesystem::path current(path);
    for (int links = 0; links <= kMaxLinks; ++links) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(current, error);
        if (status.type() != std::filesystem::file_type::symlink) {
            if (error && status.type() != std::filesystem::file_type::not_found) {
                Succeeded(files, error);
                return std::nullopt;
            }
            return current.string();
        }
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) {
            Succeeded(files, error);
            return std::nullopt;
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    Succeeded(files, std::make_error_code(std::errc::too_many_symbolic_link_levels));
    return std::nullopt;
}

std::optional<TFileIdentity> FileIdentity(TFileSystem& files, const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0)
        return IdentityFrom(status);
    if (errno == ENOENT || errno == ENOTDIR)
        return TFileIdentity{};
    files.SetLastError(LastReason());
    return std::nullopt;
}

}  // namespace FileSystemNative

void ReserveClosedStandardStreams() {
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
        FileSystemNative::ClosedAtStart[descriptor] = true;
    }
}

}  // namespace ombrelux
