#pragma once

// The tests' builder of vehicle files is the shared one of tools/, with the
// tests' file helpers beside it.

#include "support/TestFiles.h"
#include "tools/VehicleFileBuilder.h"

namespace ombrelux::test {

using ombrelux::TVehicleFileBuilder;

}  // namespace ombrelux::test
