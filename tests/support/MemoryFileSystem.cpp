/*
 * Keeps each file as a shared byte vector in a map from path to bytes, and serves reads and writes
 * straight from it. Opening a path hands out a file object that shares the vector, so what one
 * handle writes is seen at once by Get and by other handles on the same file. Because handles
 * share ownership, a file that is removed, replaced or renamed while open stays usable through
 * them. Paths are compared as plain strings, with no folders or links behind them.
 */
#include "support/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

namespace ombrelux::test {

namespace {

// A file held is known by its bytes' place in memory.
TFileIdentity MemoryIdentity(const std::vector<std::uint8_t>& bytes) {
    TFileIdentity identity;
    identity.Known = true;
    identity.Device = 1;
    // The address is that of the vector object, not of its data, so it stays the same when the
    // file grows or is renamed; Put makes a new vector and so a new identity.
    identity.Index = reinterpret_cast<std::uintptr_t>(&bytes);
    identity.Links = 1;
    identity.Permissions = 0644;
    identity.Size = static_cast<std::int64_t>(bytes.size());
    return identity;
}

// Bytes doubles as the open flag: Close clears it, and from then on the operations report failure.
class TMemoryFile final : public TFile {
public:
    TMemoryFile(std::shared_ptr<std::vector<std::uint8_t>> bytes, bool writable)
        : Bytes(std::move(bytes)), Writable(writable) {}

    bool Seek(std::int64_t offset) override {
        // A position past the end is accepted here; a later Read there fails, while a Write fills
        // the gap.
        if (!Bytes || offset < 0) return false;
        Position = static_cast<std::uint64_t>(offset);
        return true;
    }

    std::int64_t Size() override { return Bytes ? static_cast<std::int64_t>(Bytes->size()) : -1; }

    bool Read(void* buffer, std::size_t count) override {
        // The position is checked first because the subtraction is unsigned and would wrap. With
        // 10 bytes and position 8, reading 4 fails and leaves the position at 8.
        if (!Bytes || Position > Bytes->size() || Bytes->size() - Position < count) return false;
        std::memcpy(buffer, Bytes->data() + Position, count);
        Position += count;
        return true;
    }

    std::int64_t ReadUpTo(void* buffer, std::size_t count) override {
        // In the same case this gives the 2 bytes left, and at position 10 it gives 0; only a
        // position past the end is an error.
        if (!Bytes || Position > Bytes->size()) return -1;
        const std::size_t available = std::min<std::size_t>(count, Bytes->size() - Position);
        // An empty vector may have a null data pointer, which memcpy must not be given even for no
        // bytes.
        if (available > 0) std::memcpy(buffer, Bytes->data() + Position, available);
        Position += available;
        return static_cast<std::int64_t>(available);
    }

    bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        if (!Bytes || offset < 0 || static_cast<std::uint64_t>(offset) > Bytes->size() ||
            Bytes->size() - static_cast<std::uint64_t>(offset) < count)
            return false;
        std::memcpy(buffer, Bytes->data() + offset, count);
        return true;
    }

    bool WriteAt(std::int64_t offset, const void* data, std::size_t count) override {
        if (!Bytes || !Writable || offset < 0) return false;
        const auto end = static_cast<std::uint64_t>(offset) + count;
        // Growing fills with zeros: writing 3 bytes at offset 12 of a 10-byte file makes it 15
        // long, with bytes 10 and 11 zero. Position does not move.
        if (end > Bytes->size()) Bytes->resize(end);
        std::memcpy(Bytes->data() + offset, data, count);
        return true;
    }

    bool SetPermissions(std::uint32_t) override { return Bytes != nullptr; }
    // Writes are refused before any byte changes, so a failed one leaves nothing behind.
    std::size_t WrittenBeforeFailure() const override { return 0; }
    std::optional<TFileIdentity> Identity() override {
        if (!Bytes) return std::nullopt;
        return MemoryIdentity(*Bytes);
    }
    // Handles do not exclude each other: an open file gets its lock at once, whatever the kind or
    // wait.
    TLockOutcome Lock(TLockKind, std::chrono::milliseconds) override {
        return Bytes ? TLockOutcome::Locked : TLockOutcome::Failed;
    }

    bool Write(const void* data, std::size_t count) override {
        if (!Bytes || !Writable) return false;
        if (Position + count > Bytes->size()) Bytes->resize(Position + count);
        std::memcpy(Bytes->data() + Position, data, count);
        Position += count;
        return true;
    }

    bool Close() override {
        // A second Close gives false.
        const bool open = Bytes != nullptr;
        Bytes.reset();
        return open;
    }

private:
    std::shared_ptr<std::vector<std::uint8_t>> Bytes;
    bool Writable;
    std::uint64_t Position = 0;
};

}  // namespace

std::unique_ptr<TFile> TMemoryFileSystem::Open(const std::string& path, TOpenMode mode) {
    const auto found = Files.find(path);
    // Every file held is a regular one: nothing is a device or a pipe.
    if (mode == TOpenMode::WriteStream) {
        SetLastError("Not a regular file");
        return nullptr;
    }
    if (mode == TOpenMode::CreateNew) {
        if (found != Files.end()) {
            SetLastError("File exists");
            return nullptr;
        }
        auto bytes = std::make_shared<std::vector<std::uint8_t>>();
        Files.emplace(path, bytes);
        return std::make_unique<TMemoryFile>(bytes, true);
    }
    if (found == Files.end()) {
        SetLastError("No such file or directory");
        return nullptr;
    }
    return std::make_unique<TMemoryFile>(found->second, mode == TOpenMode::ReadWrite);
}

bool TMemoryFileSystem::Rename(const std::string& from, const std::string& to) {
    const auto found = Files.find(from);
    if (found == Files.end()) {
        SetLastError("No such file or directory");
        return false;
    }
    // This copy keeps the bytes alive across the erase, which also makes renaming a file to its
    // own name work.
    auto bytes = found->second;
    Files.erase(found);
    Files[to] = std::move(bytes);
    return true;
}

bool TMemoryFileSystem::Remove(const std::string& path) {
    if (Files.erase(path) == 1) return true;
    SetLastError("No such file or directory");
    return false;
}

std::optional<TFileStatus> TMemoryFileSystem::Status(const std::string& path) {
    TFileStatus status;
    if (Files.count(path) == 1) {
        status.Kind = TFileKind::Regular;
        status.Permissions = 0644;
    }
    return status;
}

std::optional<std::string> TMemoryFileSystem::ResolveLinks(const std::string& path) { return path; }

std::optional<bool> TMemoryFileSystem::SameFile(const std::string& a, const std::string& b) {
    // Two equal names of a file that does not exist give false, not an error.
    return a == b && Files.count(a) == 1;
}

std::optional<TFileIdentity> TMemoryFileSystem::Identity(const std::string& path) {
    const auto found = Files.find(path);
    // A missing file gives a default identity rather than nullopt, just as Status gives a default
    // status.
    if (found == Files.end()) return TFileIdentity{};
    return MemoryIdentity(*found->second);
}

void TMemoryFileSystem::Put(const std::string& path, std::vector<std::uint8_t> bytes) {
    // Replaces the vector instead of refilling it, so handles already open keep the old contents.
    Files[path] = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
}

std::optional<std::vector<std::uint8_t>> TMemoryFileSystem::Get(const std::string& path) const {
    const auto found = Files.find(path);
    if (found == Files.end()) return std::nullopt;
    // Returns a copy, which later writes do not change.
    return *found->second;
}

std::vector<std::string> TMemoryFileSystem::Names() const {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (const auto& entry : Files) names.push_back(entry.first);
    return names;
}

}  // namespace ombrelux::test
