#pragma once

#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {

// The fault tests' vehicle file: three cars of 1784 bytes at file offsets
// 8, 1792 and 3576, "fordtco", "taxi" and "Flamer".
inline TVehicleFileBuilder ThreeCars() {
    TVehicleFileBuilder builder;
    builder.AddCar("fordtco");
    builder.AddCar("taxi");
    builder.AddCar("Flamer");
    return builder;
}

}  // namespace ombrelux::test
