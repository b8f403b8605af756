// The backup copy of bench/backup.sh: copies a file to a backup name as the
// editor and `ombrelux-cli ... --backup` do (CopyFileReplacing on the
// system's files: a temporary file beside the target, synced to the disk and
// renamed over it).
//
//   ombrelux-bench-backup <source> <target>

#include <cstdio>

#include "platform/FileSystem.h"

int main(int argc, char* argv[]) {
    using namespace ombrelux;
    if (argc != 3) {
        std::fprintf(stderr, "usage: ombrelux-bench-backup <source> <target>\n");
        return 2;
    }
    TFileSystem& files = SystemFileSystem();
    switch (CopyFileReplacing(files, argv[1], argv[2])) {
    case TCopyOutcome::Copied:
        return 0;
    case TCopyOutcome::SameFile:
        std::fprintf(stderr, "%s is the file %s itself\n", argv[2], argv[1]);
        return 1;
    case TCopyOutcome::Failed:
        break;
    }
    std::fprintf(stderr, "cannot copy %s to %s: %s\n", argv[1], argv[2], files.LastError().c_str());
    return 1;
}
