/*
 * Checks the lookup that turns a car's internal name into its list text: the display name with the
 * internal name in brackets, or the bare name where the table has no row.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/CarNames.h"

namespace ombrelux {
namespace {

// The match is exact: TBirdold and tbirdold are different rows, TBIRDOLD is none, and a trailing
// space is enough to miss.
TEST(DisplayName, ListTextsOfTableAndOtherNames) {
    const struct {
        const char* Name;
        const char* Expected;
    } cases[] = {
        {"fordtco", "Bolt Ace Coupe (fordtco)"},
        {"Flamer", "Flamer (Flamer)"},
        {"TBirdold", "Hillbilly 5.1 FWD (TBirdold)"},
        {"tbirdold", "Hill Billy (tbirdold)"},
        {"TBIRDOLD", "TBIRDOLD"},
        {"phantom", "Manta Prototype (phantom)"},
        {"phantomtaxi", "Manta Taxi FWD (phantomtaxi)"},
        {"alfa", "Caesar 8C 2300 Racing (alfa)"},
        {"alfa8C", "Caesar 8C Mostro (alfa8C)"},
        {"black", "Falconer Morello (black)"},
        {"blackha", "Falconer (blackha)"},
        {"fordtco ", "fordtco "},
        {"Fordtco", "Fordtco"},
        {"fordtc", "fordtc"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayName(c.Name), c.Expected) << "name '" << c.Name << "'";
}

TEST(DisplayName, EveryRowOfTheTableIsReachable) {
    std::set<std::string> internal;
    for (const auto& car : CarNameTable) {
        // Two rows of the same internal name could not be told apart by a lookup on that name
        // alone.
        EXPECT_TRUE(internal.insert(car.Internal).second) << car.Internal << " stands twice";
        EXPECT_EQ(DisplayName(car.Internal), std::string(car.Display) + " (" + car.Internal + ")");
    }
}

TEST(DisplayName, BytesBeyondAsciiPassUnchanged) {
    EXPECT_EQ(DisplayName("\x8A\xE8"), "\x8A\xE8");
}

}  // namespace
}  // namespace ombrelux
