#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileSystemNative.h"

namespace ombrelux {

std::string FileSystemNative::SystemReason(int error) { return std::generic_category().message(error); }

using namespace FileSystemNative;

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

constexpr const char* kWriteProtected = "The file is write-protected";
constexpr const char* kLinkNotFollowed = "The link leads to no file that can be replaced";

class TSystemFile final : public TFile {
public:
    TSystemFile(TFileSystem& owner, TNativeFile fd, bool syncOnClose) : Owner(owner), Fd(fd), SyncOnClose(syncOnClose) {}

    ~TSystemFile() override {
        if (Fd != NoFile)
            CloseFile(Fd);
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
        if (!CloseFile(Fd))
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
        const TNativeFile fd = OpenFile(path, mode, reason);
        if (fd == NoFile) {
            SetLastError(reason);
            return nullptr;
        }
        // A new file is the backup copy or a written document: it must be on
        // the disk before it is renamed over the old one.
        return std::make_unique<TSystemFile>(*this, fd, mode == TOpenMode::CreateNew);
    }

    bool Rename(const std::string& from, const std::string& to) override { return RenameFile(*this, from, to); }

    bool Remove(const std::string& path) override { return RemoveFile(*this, path); }

    std::optional<TFileStatus> Status(const std::string& path) override { return FileStatus(*this, path); }

    std::optional<std::string> ResolveLinks(const std::string& path) override {
        return FileSystemNative::ResolveLinks(*this, path);
    }

    std::optional<bool> SameFile(const std::string& a, const std::string& b) override {
        return FileSystemNative::SameFile(*this, a, b);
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

bool WriteAndClose(TFile& stream, std::string_view data) {
    const bool written = stream.Write(data.data(), data.size());
    return stream.Close() && written;
}

}  // namespace

std::unique_ptr<TFile> OpenOwnStream(TFileSystem& files, int descriptor) {
    std::string reason;
    const TNativeFile copy = DuplicateOwnStream(descriptor, reason);
    if (copy == NoFile) {
        files.SetLastError(reason);
        return nullptr;
    }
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
        return Refuse(files, IsFolderReason);
    case TFileKind::Other:
        return Refuse(files, NotRegularReason);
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

}  // namespace ombrelux
