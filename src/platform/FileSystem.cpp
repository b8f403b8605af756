#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <thread>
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

// How often a writer that waits for the writers' lock tries again.
constexpr std::chrono::milliseconds kLockRetry{20};

// A temporary name is taken by another file only by a rare coincidence, so a
// few tries with fresh names tell such a clash from a folder that refuses new files.
constexpr int kTemporaryNameAttempts = 8;

// Temporary files are named by this prefix and a random part alone, so that
// a target whose name is near the system's length limit still gets one.
constexpr std::string_view kTemporaryPrefix = ".ombrelux-";

constexpr const char* kWriteProtected = "The file is write-protected";
constexpr const char* kLinkNotFollowed = "The link leads to no file that can be replaced";

// Moves `count` bytes at `data` by `step`, one system call at a time: the
// step is given where the bytes left start, at most kMaxTransfer of them and
// how many went before, and gives how many it moved, 0 at the end of the
// file or below 0 on failure. Gives the bytes moved, and the result of the
// step that moved none.
template <typename TByte, typename TStep>
std::pair<std::size_t, std::int64_t> Transfer(TByte* data, std::size_t count, TStep step) {
    std::size_t moved = 0;
    while (moved < count) {
        const std::int64_t done = step(data + moved, std::min(count - moved, kMaxTransfer), moved);
        if (done <= 0)
            return {moved, done};
        moved += static_cast<std::size_t>(done);
    }
    return {moved, 1};
}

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
        const auto [moved, last] =
            Transfer(static_cast<unsigned char*>(buffer), count,
                     [&](unsigned char* at, std::size_t size, std::size_t) { return ReadUpTo(at, size); });
        if (moved == count)
            return true;
        if (last == 0)
            Owner.SetLastError("Unexpected end of file");
        return false;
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
        const auto [moved, last] =
            Transfer(static_cast<const unsigned char*>(data), count,
                     [&](const unsigned char* at, std::size_t size, std::size_t) { return WriteSome(Fd, at, size); });
        if (moved == count)
            return true;
        WriteFailed = true;
        Partial = moved;
        return Failed(last == 0 ? SystemReason(ENOSPC) : LastReason());
    }

    bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        if (offset < 0)
            return Failed(SystemReason(EINVAL));
        const auto readAt = [&](unsigned char* at, std::size_t size, std::size_t before) {
            return ReadSomeAt(Fd, offset + static_cast<std::int64_t>(before), at, size);
        };
        const auto [moved, last] = Transfer(static_cast<unsigned char*>(buffer), count, readAt);
        return moved == count || Failed(last == 0 ? "Unexpected end of file" : LastReason());
    }

    bool WriteAt(std::int64_t offset, const void* data, std::size_t count) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        if (offset < 0)
            return Failed(SystemReason(EINVAL));
        const auto writeAt = [&](const unsigned char* at, std::size_t size, std::size_t before) {
            return WriteSomeAt(Fd, offset + static_cast<std::int64_t>(before), at, size);
        };
        const auto [moved, last] = Transfer(static_cast<const unsigned char*>(data), count, writeAt);
        if (moved == count)
            return true;
        // Each positional write answers for itself: the close of the handle
        // does not report it again.
        Partial = moved;
        return Failed(last == 0 ? SystemReason(ENOSPC) : LastReason());
    }

    std::size_t WrittenBeforeFailure() const override { return Partial; }

    bool SetPermissions(std::uint32_t permissions) override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        return ChangePermissions(Fd, permissions) || Failed(LastReason());
    }

    std::optional<TFileIdentity> Identity() override {
        if (Fd == NoFile) {
            Failed(SystemReason(EBADF));
            return std::nullopt;
        }
        auto identity = IdentityOf(Fd);
        if (!identity)
            Failed(LastReason());
        return identity;
    }

    TLockOutcome Lock(TLockKind kind, std::chrono::milliseconds wait) override {
        if (Fd == NoFile) {
            Failed(SystemReason(EBADF));
            return TLockOutcome::Failed;
        }
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            switch (TryLock(Fd, kind)) {
            case TTryLock::Locked:
                Locked = true;
                return TLockOutcome::Locked;
            case TTryLock::Failed:
                Failed(LastReason());
                return TLockOutcome::Failed;
            case TTryLock::Busy:
                break;
            }
            if (std::chrono::steady_clock::now() >= until)
                return TLockOutcome::Busy;
            std::this_thread::sleep_for(kLockRetry);
        }
    }

    bool Close() override {
        if (Fd == NoFile)
            return Failed(SystemReason(EBADF));
        // The lock is let go only after the flush: the next writer finds the
        // file as this one left it.
        bool closed = !WriteFailed;
        if (SyncOnClose && !SyncToDisk(Fd))
            closed = Failed(LastReason());
        if (Locked)
            Unlock(Fd);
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
    bool Locked = false;
    std::size_t Partial = 0;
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

    // A name that leads to no file (on Windows also a device or a pipe) is
    // no other file's name.
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override {
        const std::optional<TFileIdentity> first = FileIdentity(*this, a);
        if (!first)
            return std::nullopt;
        const std::optional<TFileIdentity> second = FileIdentity(*this, b);
        if (!second)
            return std::nullopt;
        return first->IsSameFile(*second);
    }

    std::optional<TFileIdentity> Identity(const std::string& path) override { return FileIdentity(*this, path); }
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

enum class TCopied { All, Refused, Failed };

TCopied CopyBytes(TFile& input, TFile& output, std::int64_t size, const TCopyCheck& check) {
    std::vector<std::uint8_t> buffer(kCopyChunk);
    for (std::int64_t offset = 0; offset < size;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, kCopyChunk));
        if (!input.ReadAt(offset, buffer.data(), count))
            return TCopied::Failed;
        if (check && !check(offset, buffer.data(), count))
            return TCopied::Refused;
        if (!output.Write(buffer.data(), count))
            return TCopied::Failed;
        offset += static_cast<std::int64_t>(count);
    }
    return TCopied::All;
}

TWriteOutcome Refuse(TFileSystem& files, const char* reason) {
    files.SetLastError(reason);
    return TWriteOutcome::NotOpened;
}

TWriteOutcome WriteAndClose(std::unique_ptr<TFile> stream, std::string_view data) {
    if (!stream)
        return TWriteOutcome::NotOpened;
    const bool written = stream->Write(data.data(), data.size());
    return stream->Close() && written ? TWriteOutcome::Written : TWriteOutcome::NotWritten;
}

// The program's own stream that `path` leads to: by the name's spelling,
// then, for a regular file, which would be replaced, by the file it opens.
// A device or a pipe is written into as it is, whoever else has it open.
std::optional<int> OwnStreamNamed(TFileSystem& files, const std::string& path, const TFileStatus& status) {
    if (const std::optional<int> descriptor = OwnStreamDescriptor(path))
        return descriptor;
    if (status.Kind != TFileKind::Regular)
        return std::nullopt;
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (IsOwnStream(files, descriptor, path).value_or(false))
            return descriptor;
    }
    return std::nullopt;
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

TWriteOutcome ReplaceThroughTemporary(TFileSystem& files, const std::string& target,
                                      std::optional<std::uint32_t> permissions,
                                      const std::function<bool(TFile& temporary)>& fill) {
    const auto status = files.Status(target);
    if (!status)
        return TWriteOutcome::NotOpened;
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
        return TWriteOutcome::NotOpened;
    // The system's own links (/dev/stdout, /proc/self/fd/1) may name no path
    // that leads back to the file.
    if (status->Kind == TFileKind::Regular && *final != target) {
        const std::optional<bool> followed = files.SameFile(target, *final);
        if (!followed)
            return TWriteOutcome::NotOpened;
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
        return TWriteOutcome::NotOpened;

    bool written = output->SetPermissions(bits) && fill(*output);
    written = output->Close() && written;
    written = written && files.Rename(temporary, *final);
    if (!written) {
        const std::string reason = files.LastError();
        files.Remove(temporary);
        files.SetLastError(reason);
    }
    return written ? TWriteOutcome::Written : TWriteOutcome::NotWritten;
}

TCopyOutcome CopyFileReplacing(TFileSystem& files, TFile& source, std::int64_t size, const std::string& target,
                               const TCopyCheck& check) {
    const auto identity = source.Identity();
    if (!identity)
        return TCopyOutcome::Failed;
    // A link to the source, or a hard link of it, would be replaced by a copy
    // of the file that the next write changes: no earlier state would be kept.
    // A comparison that cannot look is no answer, so nothing is copied then.
    const auto targetIdentity = files.Identity(target);
    if (!targetIdentity)
        return TCopyOutcome::Failed;
    if (identity->IsSameFile(*targetIdentity))
        return TCopyOutcome::SameFile;

    TCopied copied = TCopied::Failed;
    const TWriteOutcome written =
        ReplaceThroughTemporary(files, target, identity->Permissions, [&](TFile& output) {
            copied = CopyBytes(source, output, size, check);
            if (copied == TCopied::All && source.Size() != size)
                copied = TCopied::Refused;
            return copied == TCopied::All;
        });
    if (written == TWriteOutcome::Written)
        return TCopyOutcome::Copied;
    // A source cut short while it was read ends the copy early.
    if (copied == TCopied::Refused || (copied == TCopied::Failed && source.Size() != size))
        return TCopyOutcome::Changed;
    return TCopyOutcome::Failed;
}

std::optional<bool> IsOwnStream(TFileSystem& files, int descriptor, const std::string& path) {
    auto stream = OpenOwnStream(files, descriptor);
    if (!stream)
        return false;
    const auto own = stream->Identity();
    stream->Close();
    if (!own)
        return std::nullopt;
    const auto named = files.Identity(path);
    if (!named)
        return std::nullopt;
    return own->IsSameFile(*named);
}

TWriteOutcome WriteOutputFile(TFileSystem& files, const std::string& target, std::string_view data) {
    // Opened anew by its name, the file behind a stream of the program's own
    // would be written from its start, or replaced.
    const auto status = files.Status(target);
    if (!status)
        return TWriteOutcome::NotOpened;
    if (const std::optional<int> descriptor = OwnStreamNamed(files, target, *status))
        return WriteAndClose(OpenOwnStream(files, *descriptor), data);
    // A device or a pipe is written as the shell's redirection writes it;
    // putting a regular file in its place would break what reads it.
    if (status->Kind == TFileKind::Other)
        return WriteAndClose(files.Open(target, TOpenMode::WriteStream), data);
    return ReplaceThroughTemporary(files, target, std::nullopt,
                                   [&](TFile& output) { return output.Write(data.data(), data.size()); });
}

}  // namespace ombrelux
