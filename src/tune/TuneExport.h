#pragma once

// A tune document taken from the cars of a vehicle file, written as JSON
// (TuneJsonText) or CSV (TuneCsvText).

#include <cstdint>
#include <string>
#include <vector>

#include "tune/TuneCsv.h"
#include "tune/TuneDocument.h"
#include "tune/TuneJson.h"
#include "tune/VehicleSession.h"

namespace ombrelux {

// The car at `index` as the file holds it: every value by its bits, each
// flag byte.
TTuneCar TuneCar(const TVehicleSession& session, int index);

// The cars at `indices` as the file holds them: every value by its bits,
// each flag byte. Import finds the cars by name, so a car chosen twice or two
// cars of one name throw EInputError.
TTuneDocument ExportTune(const TVehicleSession& session, const std::vector<int>& indices);

// The most bytes that export writes, as JSON or as CSV, for any cars chosen
// from a vehicle file of `carCount` cars, whatever their names and values: a
// larger text is no tune of such a file.
std::uint64_t LargestTuneSize(std::int64_t carCount);

// Writes `text` to `output` through the session's file system; a failed write
// never leaves half a document under the output's name. The vehicle file and
// its backup are refused as the output.
void WriteTuneFile(const TVehicleSession& session, const std::string& output, const std::string& text);

}  // namespace ombrelux
