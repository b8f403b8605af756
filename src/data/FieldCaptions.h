#pragma once

// The Czech caption of every field, the text beside its edit or on its check
// box: the window shows it, the command-line tool lists it with the names.

#include <array>
#include <cstddef>
#include <string_view>

#include "data/FieldCatalogue.h"

namespace ombrelux {

// UTF-8, by catalogue position (24 RWDonoff, 25 FWDonoff).
extern const std::array<std::string_view, FieldCount> FieldCaptions;

inline std::string_view FieldCaption(int field) { return FieldCaptions[static_cast<std::size_t>(field)]; }

}  // namespace ombrelux
