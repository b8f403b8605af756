/*
 * Notices changes to a file by comparing snapshots of its identity, size and write time. Watch
 * takes the first one; Changed takes another and, when it differs, keeps it, so that each
 * difference is reported once.
 */
#include "FileWatch.h"

#include "DialogWindow.h"

namespace ombrelux {

TFileStamp FileStampOf(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    TFileStamp stamp;
    // A file that cannot be opened, for whatever reason, gets the stamp of a missing one.
    if (file == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        stamp.Exists = true;
        stamp.Volume = info.dwVolumeSerialNumber;
        // Two 32-bit halves make one number: high 1 and low 5 give 4294967301.
        stamp.Index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        stamp.Size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        stamp.LastWrite = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    }
    CloseHandle(file);
    return stamp;
}

void TFileWatch::Watch(const std::string& path) {
    Path = path;
    Last = path.empty() ? TFileStamp{} : FileStampOf(path);
}

bool TFileWatch::Changed() {
    if (Path.empty()) return false;
    const TFileStamp now = FileStampOf(Path);
    if (now == Last) return false;
    Last = now;
    return true;
}

}  // namespace ombrelux
