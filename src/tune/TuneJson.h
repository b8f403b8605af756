#pragma once

// JSON tunes: {"format": "ombrelux-tune", "version": 1, "cars": [{"name": ...,
// "text": ..., "fields": {"Weight": 1234.7, ..., "RWDonoff": 1}}]}; "text"
// (the list text) is for the reader and is not applied. A value that is not
// finite is a string (TuneValueText.h).

#include <string>
#include <string_view>

#include "tune/TuneDocument.h"

namespace ombrelux {

inline constexpr const char* TuneFormat = "ombrelux-tune";
inline constexpr int TuneVersion = 1;

// A UTF-8 byte order mark may come first. Every number with a fraction or an
// exponent is read from its own text straight to the nearest float32. A
// number beyond the float32 range, a value text of another form, a flag that
// is not an integer from 0 to 255, anything unknown or of the wrong type
// throws ETuneError: first a fault of the syntax or a key given twice, then
// the document's keys, the cars in order, and names listed twice.
TTuneDocument ReadTuneJson(std::string_view text);

// Every finite value as the shortest decimal that reads back as the same
// float32, every other value as its text.
std::string TuneJsonText(const TTuneDocument& document);

}  // namespace ombrelux
