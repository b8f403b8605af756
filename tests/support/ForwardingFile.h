/*
 * Gives tests a base for wrapping one open file, so that a derived class writes only the calls it
 * changes. Results and failures come back exactly as the wrapped file gives them.
 */
#pragma once

#include <memory>
#include <utility>

#include "platform/FileSystem.h"

namespace ombrelux::test {

// A file that hands every call on to the file it wraps; a test's file
// overrides the calls whose behaviour it changes.
class TForwardingFile : public TFile {
public:
    // Takes ownership of `file`, which must not be null: the calls use it unchecked.
    explicit TForwardingFile(std::unique_ptr<TFile> file) : File(std::move(file)) {}
    bool Seek(std::int64_t offset) override { return File->Seek(offset); }
    std::int64_t Size() override { return File->Size(); }
    bool Read(void* buffer, std::size_t count) override { return File->Read(buffer, count); }
    std::int64_t ReadUpTo(void* buffer, std::size_t count) override { return File->ReadUpTo(buffer, count); }
    bool Write(const void* data, std::size_t count) override { return File->Write(data, count); }
    bool ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        return File->ReadAt(offset, buffer, count);
    }
    bool WriteAt(std::int64_t offset, const void* data, std::size_t count) override {
        return File->WriteAt(offset, data, count);
    }
    // An override that makes a write fail by itself needs its own count here, since the wrapped
    // file knows nothing of that failure.
    std::size_t WrittenBeforeFailure() const override { return File->WrittenBeforeFailure(); }
    bool SetPermissions(std::uint32_t permissions) override { return File->SetPermissions(permissions); }
    std::optional<TFileIdentity> Identity() override { return File->Identity(); }
    TLockOutcome Lock(TLockKind kind, std::chrono::milliseconds wait) override { return File->Lock(kind, wait); }
    bool Close() override { return File->Close(); }

protected:
    // Protected, so an override can still reach the real file.
    std::unique_ptr<TFile> File;
};

}  // namespace ombrelux::test
