#pragma once

#include <cstddef>

namespace ombrelux {

// Tells the system that the `bytes` at `data`, fresh memory about to be
// filled, are best backed by large pages: a table of many megabytes then
// costs a few page faults instead of one per 4 KiB page. Only a hint: where
// the system has no such pages, or the block is smaller than one, nothing
// changes.
void PreferLargePages(void* data, std::size_t bytes);

}  // namespace ombrelux
