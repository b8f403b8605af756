/*
 * Prepares each edit test with a saved and opened three-car file, whose weight of 1234.7 has a
 * fraction that the form hides.
 */
#include "EditorFixture.h"

namespace ombrelux::test {

void EditorFixture::SetUp() {
    Builder.AddCar("fordtco");
    Builder.AddCar("taxi");
    Builder.AddCar("Flamer");
    for (int car = 0; car < 3; ++car) Builder.SetFloat(car, 44, 1234.7f);
    Builder.Save(Path);
    Editor = std::make_unique<TEditor>(Dialogs, Files);
    ASSERT_TRUE(Editor->OpenFile(Path));
}

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  const std::vector<std::uint8_t>& patch) {
    // The patch must end within bytes, because std::copy does not grow the vector.
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

}  // namespace ombrelux::test
