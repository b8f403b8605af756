#include "platform/Memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ombrelux {

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {

// The large pages of x86-64 and of most 64-bit ARM systems.
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

}  // namespace

void PreferLargePages(void* data, std::size_t bytes) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    // The advice covers whole pages only: those that lie inside the block.
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end <= begin || end - begin < kLargePage) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

#else

void PreferLargePages(void*, std::size_t) {}

#endif

}  // namespace ombrelux
