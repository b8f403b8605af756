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

#ifdef _WIN32

int OpenDescriptor(const std::string& path, TOpenMode mode) {
    int flags = _O_BINARY | _O_NOINHERIT;
    switch (mode) {
    case TOpenMode::Read:
        flags |= _O_RDONLY;
        break;
    case TOpenMode::ReadWrite:
        flags |= _O_RDWR;
        break;
    case TOpenMode::CreateNew:
        flags |= _O_WRONLY | _O_CREAT | _O_EXCL;
        break;
    }
    const int fd = _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return -1;
    struct _stati64 status {};
    if (_fstati64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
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

bool SyncToDisk(int fd) { return _commit(fd) == 0; }

bool CloseDescriptor(int fd) { return _close(fd) == 0; }

#else

int OpenDescriptor(const std::string& path, TOpenMode mode) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; such a
    // name is refused below, as is everything but a regular file.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
    case TOpenMode::Read:
        flags |= O_RDONLY;
        break;
    case TOpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case TOpenMode::CreateNew:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat status {};
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || statusFlags == -1 ||
        ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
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

bool SyncToDisk(int fd) {
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Not retried on EINTR: the descriptor is released either way.
bool CloseDescriptor(int fd) { return ::close(fd) == 0; }

#endif

class TSystemFile final : public TFile {
public:
    TSystemFile(int fd, bool syncOnClose) : Fd(fd), SyncOnClose(syncOnClose) {}

    ~TSystemFile() override {
        if (Fd >= 0)
            CloseDescriptor(Fd);
    }

    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;

    bool Seek(std::int64_t offset) override { return Fd >= 0 && offset >= 0 && SeekTo(Fd, offset); }

    std::int64_t Size() override { return Fd >= 0 ? SizeOf(Fd) : -1; }

    bool Read(void* buffer, std::size_t count) override {
        if (Fd < 0)
            return false;
        auto* next = static_cast<unsigned char*>(buffer);
        while (count > 0) {
            const long long done = ReadSome(Fd, next, std::min(count, kMaxTransfer));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return false;
            next += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    bool Write(const void* data, std::size_t count) override {
        if (Fd < 0)
            return false;
        const auto* next = static_cast<const unsigned char*>(data);
        while (count > 0) {
            const long long done = WriteSome(Fd, next, std::min(count, kMaxTransfer));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                WriteFailed = true;
                return false;
            }
            next += done;
            count -= static_cast<std::size_t>(done);
        }
        return true;
    }

    bool Close() override {
        if (Fd < 0)
            return false;
        bool closed = !WriteFailed;
        if (SyncOnClose && !SyncToDisk(Fd))
            closed = false;
        if (!CloseDescriptor(Fd))
            closed = false;
        Fd = -1;
        return closed;
    }

private:
    int Fd;
    bool SyncOnClose;
    bool WriteFailed = false;
};

class TSystemFileSystem final : public TFileSystem {
public:
    std::unique_ptr<TFile> Open(const std::string& path, TOpenMode mode) override {
        const int fd = OpenDescriptor(path, mode);
        if (fd < 0)
            return nullptr;
        // A new file is the backup copy: it must be on the disk before it is
        // renamed over the old backup.
        return std::make_unique<TSystemFile>(fd, mode == TOpenMode::CreateNew);
    }

    bool Rename(const std::string& from, const std::string& to) override {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), error);
        return !error;
    }

    bool Remove(const std::string& path) override {
        std::error_code error;
        const bool removed = std::filesystem::remove(std::filesystem::path(path), error);
        return removed && !error;
    }
};

std::string UniqueSuffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(generator()));
    return text;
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

}  // namespace

TFileSystem& SystemFileSystem() {
    static TSystemFileSystem files;
    return files;
}

bool ReplaceThroughTemporary(TFileSystem& files, const std::string& target,
                             const std::function<bool(TFile& temporary)>& fill) {
    std::string temporary;
    std::unique_ptr<TFile> output;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !output; ++attempt) {
        temporary = target + ".tmp-" + UniqueSuffix();
        output = files.Open(temporary, TOpenMode::CreateNew);
    }
    if (!output)
        return false;

    bool written = fill(*output);
    written = output->Close() && written;
    written = written && files.Rename(temporary, target);
    if (!written)
        files.Remove(temporary);
    return written;
}

bool CopyFileReplacing(TFileSystem& files, const std::string& source, const std::string& target) {
    // A file copied onto itself stays as it is.
    if (source == target)
        return true;
    auto input = files.Open(source, TOpenMode::Read);
    if (!input)
        return false;
    const std::int64_t size = input->Size();
    if (size < 0) {
        input->Close();
        return false;
    }

    bool inputOpen = true;
    const bool copied = ReplaceThroughTemporary(files, target, [&](TFile& output) {
        const bool done = CopyBytes(*input, output, size);
        // Closed before the rename: the source may be the target under
        // another name, and Windows does not replace a file that is open.
        input->Close();
        inputOpen = false;
        return done;
    });
    if (inputOpen)
        input->Close();
    return copied;
}

bool WriteFileReplacing(TFileSystem& files, const std::string& target, std::string_view data) {
    return ReplaceThroughTemporary(files, target,
                                   [&](TFile& output) { return output.Write(data.data(), data.size()); });
}

}  // namespace ombrelux
