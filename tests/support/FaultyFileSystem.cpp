/*
 * Passes file operations on to the system's files and makes chosen ones fail. Each counted
 * operation, on the file system or on an opened file, first asks NextFails, which numbers and logs
 * it and decides whether to inject a failure. Otherwise the real call runs and its result goes
 * through Passed, which picks up the system's error text. Opened files are wrapped and refer back
 * to the file system that opened them, so one count and one log span them all, and that file
 * system must outlive them.
 */
#include "support/FaultyFileSystem.h"

#include <algorithm>

namespace ombrelux::test {

namespace {

class TFaultyFile : public TFile {
public:
    TFaultyFile(TFaultyFileSystem& owner, std::unique_ptr<TFile> file) : Owner(owner), File(std::move(file)) {}

    // The && stops at an injected failure, so the wrapped file is not touched and keeps its
    // position.
    bool Seek(std::int64_t offset) override { return !Owner.NextFails("seek") && Owner.Passed(File->Seek(offset)); }
    std::int64_t Size() override {
        if (Owner.NextFails("size")) return -1;
        const std::int64_t size = File->Size();
        Owner.Passed(size >= 0);
        return size;
    }
    bool Read(void* buffer, std::size_t count) override {
        return !Owner.NextFails("read") && Owner.Passed(File->Read(buffer, count));
    }
    std::int64_t ReadUpTo(void* buffer, std::size_t count) override {
        if (Owner.NextFails("read")) return -1;
        const std::int64_t done = File->ReadUpTo(buffer, count);
        Owner.Passed(done >= 0);
        return done;
    }
    bool Write(const void* data, std::size_t count) override {
        if (Owner.NextFails("write")) {
            // An injected failure still writes the first half: of 9 bytes, 4 reach the file and
            // Partial is 4. If that half fails as well, the wrapped file's own count is used.
            Partial = File->Write(data, count / 2) ? count / 2 : File->WrittenBeforeFailure();
            return false;
        }
        Partial = File->WrittenBeforeFailure();
        return Owner.Passed(File->Write(data, count));
    }
    bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        return !Owner.NextFails("read") && Owner.Passed(File->ReadAt(offset, buffer, count));
    }
    bool WriteAt(std::int64_t offset, const void* data, std::size_t count) override {
        if (Owner.NextFails("write")) {
            // Half of the data goes out here too, unless WritesNothingOnFailure makes the part 0.
            const std::size_t part = Owner.WritesNothingOnFailure ? 0 : count / 2;
            Partial = File->WriteAt(offset, data, part) ? part : File->WrittenBeforeFailure();
            return false;
        }
        const bool written = File->WriteAt(offset, data, count);
        Partial = File->WrittenBeforeFailure();
        return Owner.Passed(written);
    }
    std::size_t WrittenBeforeFailure() const override { return Partial; }
    bool SetPermissions(std::uint32_t permissions) override {
        return !Owner.NextFails("chmod") && Owner.Passed(File->SetPermissions(permissions));
    }
    std::optional<TFileIdentity> Identity() override {
        if (Owner.NextFails("identity")) return std::nullopt;
        auto identity = File->Identity();
        Owner.Passed(identity.has_value());
        return identity;
    }
    TLockOutcome Lock(TLockKind kind, std::chrono::milliseconds wait) override {
        if (Owner.NextFails("lock")) return TLockOutcome::Failed;
        const TLockOutcome outcome = File->Lock(kind, wait);
        // Only Failed counts as an error; any other outcome returns with the last error untouched.
        Owner.Passed(outcome != TLockOutcome::Failed);
        return outcome;
    }
    bool Close() override {
        // The wrapped file is closed even when the failure is injected, so no handle stays open.
        // If the real close fails too, the system's reason replaces the injected one.
        const bool fails = Owner.NextFails("close");
        return Owner.Passed(File->Close()) && !fails;
    }

private:
    TFaultyFileSystem& Owner;
    std::unique_ptr<TFile> File;
    std::size_t Partial = 0;
};

}  // namespace

bool TFaultyFileSystem::NextFails(const char* what) {
    ++Operations;
    // Change runs before the real call, so the operation with this number already meets the
    // changed files, even if it is also the one that fails.
    if (Operations == ChangeAt && Change) Change();
    if (Before) Before(what);
    // FailAt 3 fails operation 3 alone, or 3, 4, 5 and onwards with Persistent. This is worked out
    // after the hooks, so a hook can still set FailAt for the operation about to run.
    const bool fails = FailAt > 0 && (Operations == FailAt || (Persistent && Operations > FailAt));
    Log.push_back(std::string(fails ? "!" : "") + what);
    if (fails) SetLastError("Input/output error");
    return fails;
}

bool TFaultyFileSystem::Passed(bool succeeded) {
    if (!succeeded) SetLastError(SystemFileSystem().LastError());
    return succeeded;
}

std::unique_ptr<TFile> TFaultyFileSystem::Open(const std::string& path, TOpenMode mode) {
    if (NextFails("open")) return nullptr;
    // The refusal comes after counting, so it uses up a number, but its log entry carries no "!".
    if (std::find(Unopenable.begin(), Unopenable.end(), path) != Unopenable.end()) {
        SetLastError("Permission denied");
        return nullptr;
    }
    auto file = SystemFileSystem().Open(path, mode);
    if (!Passed(file != nullptr)) return nullptr;
    return std::make_unique<TFaultyFile>(*this, std::move(file));
}

bool TFaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    return !NextFails("rename") && Passed(SystemFileSystem().Rename(from, to));
}

bool TFaultyFileSystem::Remove(const std::string& path) {
    return !NextFails("remove") && Passed(SystemFileSystem().Remove(path));
}

std::optional<TFileStatus> TFaultyFileSystem::Status(const std::string& path) {
    if (NextFails("status")) return std::nullopt;
    auto status = SystemFileSystem().Status(path);
    Passed(status.has_value());
    return status;
}

std::optional<std::string> TFaultyFileSystem::ResolveLinks(const std::string& path) {
    if (NextFails("resolve")) return std::nullopt;
    auto resolved = SystemFileSystem().ResolveLinks(path);
    Passed(resolved.has_value());
    return resolved;
}

std::optional<bool> TFaultyFileSystem::SameFile(const std::string& a, const std::string& b) {
    if (NextFails("same")) return std::nullopt;
    const auto same = SystemFileSystem().SameFile(a, b);
    Passed(same.has_value());
    return same;
}

}  // namespace ombrelux::test

namespace ombrelux::test {

std::optional<TFileIdentity> TFaultyFileSystem::Identity(const std::string& path) {
    if (NextFails("identity")) return std::nullopt;
    auto identity = SystemFileSystem().Identity(path);
    Passed(identity.has_value());
    return identity;
}

}  // namespace ombrelux::test
