#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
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

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int OpenDescriptor(const std::string& path, TOpenMode mode, std::string& reason) {
    int flags = _O_BINARY | _O_NOINHERIT;
    switch (mode) {
    case TOpenMode::Read:
    case TOpenMode::ReadStream:
        flags |= _O_RDONLY;
        break;
    case TOpenMode::ReadWrite:
        flags |= _O_RDWR;
        break;
    case TOpenMode::CreateNew:
        flags |= _O_WRONLY | _O_CREAT | _O_EXCL;
        break;
    case TOpenMode::WriteStream:
        flags |= _O_WRONLY;
        break;
    }
    const int fd = _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        reason = SystemReason(errno);
        return -1;
    }
    struct _stati64 status {};
    const bool known = _fstati64(fd, &status) == 0;
    const auto type = status.st_mode & _S_IFMT;
    const bool fits = known && type != _S_IFDIR &&
                      (WantsRegularFile(mode) ? type == _S_IFREG
                                              : mode != TOpenMode::WriteStream || type != _S_IFREG);
    if (!fits) {
        reason = !known ? SystemReason(errno) : type == _S_IFDIR ? kIsFolder : kNotRegular;
        _close(fd);
        return -1;
    }
    return fd;
}

long long ReadSome(int fd, void* buffer, std::size_t count) {
    return _read(fd, buffer, static_cast<unsigned int>(count));
}

long long WriteSome(int fd, const void* data, std::size_t count) {
    return _write(fd, data, static_cast<unsigned int>(count));
}

bool SeekTo(int fd, std::int64_t offset) { return _lseeki64(fd, offset, SEEK_SET) == offset; }

std::int64_t SizeOf(int fd) {
    struct _stati64 status {};
    if (_fstati64(fd, &status) != 0)
        return -1;
    return status.st_size;
}

// Windows keeps write protection in a file attribute of its own, not in
// permission bits of the descriptor.
bool ChangePermissions(int, std::uint32_t) { return true; }

bool SyncToDisk(int fd) { return _commit(fd) == 0; }

bool CloseDescriptor(int fd) { return _close(fd) == 0; }

std::uint32_t ProcessUmask() { return 0; }

#else

constexpr bool IsSeparator(char c) { return c == '/'; }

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
    const int statusFlags = fits ? ::fcntl(fd, F_GETFL) : -1;
    if (!fits || statusFlags == -1 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        reason = !known || fits ? SystemReason(errno) : S_ISDIR(status.st_mode) ? kIsFolder : kNotRegular;
        ::close(fd);
        return -1;
    }
    return fd;
}

long long ReadSome(int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); }

long long WriteSome(int fd, const void* data, std::size_t count) { return ::write(fd, data, count); }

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
    TSystemFile(TFileSystem& owner, int fd, bool syncOnClose) : Owner(owner), Fd(fd), SyncOnClose(syncOnClose) {}

    ~TSystemFile() override {
        if (Fd >= 0)
            CloseDescriptor(Fd);
    }

    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;

    bool Seek(std::int64_t offset) override {
        if (Fd >= 0 && offset >= 0 && SeekTo(Fd, offset))
            return true;
        return Failed(offset < 0 ? EINVAL : errno);
    }

    std::int64_t Size() override {
        const std::int64_t size = Fd >= 0 ? SizeOf(Fd) : -1;
        if (size < 0)
            Failed(errno);
        return size;
    }

    bool Read(void* buffer, std::size_t count) override {
        if (Fd < 0)
            return Failed(EBADF);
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
        if (Fd < 0) {
            Failed(EBADF);
            return -1;
        }
        for (;;) {
            const long long done = ReadSome(Fd, buffer, std::min(count, kMaxTransfer));
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0)
                Failed(errno);
            return done;
        }
    }

    bool Write(const void* data, std::size_t count) override {
        if (Fd < 0)
            return Failed(EBADF);
        const auto* next = static_cast<const unsigned char*>(data);
        while (count > 0) {
            const long long done = WriteSome(Fd, next, std::min(count, kMaxTransfer));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                WriteFailed = true;
                return Failed(done == 0 ? ENOSPC : errno);
            }
            next += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    bool SetPermissions(std::uint32_t permissions) override {
        return (Fd >= 0 && ChangePermissions(Fd, permissions)) || Failed(Fd >= 0 ? errno : EBADF);
    }

    bool Close() override {
        if (Fd < 0)
            return Failed(EBADF);
        bool closed = !WriteFailed;
        if (SyncOnClose && !SyncToDisk(Fd))
            closed = Failed(errno);
        if (!CloseDescriptor(Fd))
            closed = Failed(errno);
        Fd = -1;
        return closed;
    }

private:
    bool Failed(int error) {
        Owner.SetLastError(SystemReason(error));
        return false;
    }

    TFileSystem& Owner;
    int Fd;
    bool SyncOnClose;
    bool WriteFailed = false;
};

class TSystemFileSystem final : public TFileSystem {
public:
    std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) override {
        std::string reason;
        const int fd = OpenDescriptor(path, mode, reason);
        if (fd < 0) {
            SetLastError(reason);
            return nullptr;
        }
        // A new file is the backup copy or a written document: it must be on
        // the disk before it is renamed over the old one.
        return std::make_unique<TSystemFile>(*this, fd, mode == TOpenMode::CreateNew);
    }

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

}  // namespace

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
    if (status->Kind == TFileKind::Regular && *final != target && !files.SameFile(target, *final).value_or(false))
        return Refuse(files, kLinkNotFollowed);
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
    if (files.SameFile(source, target).value_or(false)) {
        input->Close();
        return TCopyOutcome::SameFile;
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
    const auto status = files.Status(target);
    if (!status)
        return false;
    // A device or a pipe is written as the shell's redirection writes it;
    // putting a regular file in its place would break what reads it.
    if (status->Kind == TFileKind::Other) {
        auto stream = files.Open(target, TOpenMode::WriteStream);
        if (!stream)
            return false;
        const bool written = stream->Write(data.data(), data.size());
        return stream->Close() && written;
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
