#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrelux::fuzz {

// Takes `data` as the text of a tune document and as a number text. Each
// reader (JSON, CSV) either refuses it with an ETuneError whose text is
// escaped, or reads a document, and does the same given the text in pieces
// (the same fault, or the same cars). A document read is one that its own
// writer writes back and the readers read again to the same cars: names,
// values bit for bit (NaN payloads and -0 included), flag bytes, and in JSON
// the list texts. A document read from JSON must also go through CSV
// unchanged, and one read from CSV through JSON when its names are UTF-8
// (the JSON writer replaces other bytes). The number parser reads the text
// as float32 and double alike or refuses it with one of its two messages; a
// float32 it reads comes back from its shortest text with the same bits; a
// number text that both readers take as a value reads to the same bits in
// each. A broken promise aborts.
void RunTuneDocumentHarness(const std::uint8_t* data, std::size_t size);

}  // namespace ombrelux::fuzz
