#include "support/FaultyFileSystem.h"

#include <algorithm>

namespace ombrelux::test {

namespace {

class TFaultyFile : public TFile {
public:
    TFaultyFile(TFaultyFileSystem& owner, std::unique_ptr<TFile> file) : Owner(owner), File(std::move(file)) {}

    bool Seek(std::int64_t offset) override { return !Owner.NextFails("seek") && File->Seek(offset); }
    std::int64_t Size() override { return Owner.NextFails("size") ? -1 : File->Size(); }
    bool Read(void* buffer, std::size_t count) override { return !Owner.NextFails("read") && File->Read(buffer, count); }
    bool Write(const void* data, std::size_t count) override {
        if (Owner.NextFails("write")) {
            File->Write(data, count / 2);
            return false;
        }
        return File->Write(data, count);
    }
    bool Close() override {
        const bool fails = Owner.NextFails("close");
        return File->Close() && !fails;
    }

private:
    TFaultyFileSystem& Owner;
    std::unique_ptr<TFile> File;
};

}  // namespace

bool TFaultyFileSystem::NextFails(const char* what) {
    ++Operations;
    const bool fails = FailAt > 0 && (Operations == FailAt || (Persistent && Operations > FailAt));
    Log.push_back(std::string(fails ? "!" : "") + what);
    return fails;
}

std::unique_ptr<TFile> TFaultyFileSystem::Open(const std::string& path, TOpenMode mode) {
    if (NextFails("open")) return nullptr;
    if (std::find(Unopenable.begin(), Unopenable.end(), path) != Unopenable.end()) return nullptr;
    auto file = SystemFileSystem().Open(path, mode);
    if (!file) return nullptr;
    return std::make_unique<TFaultyFile>(*this, std::move(file));
}

bool TFaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    return !NextFails("rename") && SystemFileSystem().Rename(from, to);
}

bool TFaultyFileSystem::Remove(const std::string& path) {
    return !NextFails("remove") && SystemFileSystem().Remove(path);
}

}  // namespace ombrelux::test
