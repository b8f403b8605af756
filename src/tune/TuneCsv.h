#pragma once

// CSV tunes (RFC 4180): a header row "name" and field names, one row per
// car; an empty cell leaves its field alone.

#include <string>
#include <string_view>

#include "tune/TuneDocument.h"

namespace ombrelux {

// A UTF-8 byte order mark may come first. Numbers are read from their text
// straight to the nearest float32, the texts of the other values straight to
// their bits. Throws ETuneError: first a fault of the quoting rules anywhere,
// then the first fault of the header or of a row, then a name listed twice.
TTuneDocument ReadTuneCsv(std::string_view text);

// Header "name" and the 26 fields in field order; every finite value as the
// shortest decimal that reads back as the same float32, every other value as
// its text; lines end with CR LF.
std::string TuneCsvText(const TTuneDocument& document);

}  // namespace ombrelux
