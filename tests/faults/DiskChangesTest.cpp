// The vehicle file changed by another program between the load and a write:
// a write that would land at offsets of the old layout is refused and
// nothing is written; a file replaced by one of the same layout takes the
// write at the place it belongs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "edit/Editor.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"

namespace ombrelux::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class DiskChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Builder.AddCar("fordtco");
        Builder.AddCar("taxi");
        Builder.AddCar("Flamer");
    }

    // Loads the three cars, then lets `change` act on the file.
    void LoadThenChange(const std::function<void()>& change) {
        Builder.Save(Path);
        Editor = std::make_unique<TEditor>(Dialogs);
        ASSERT_TRUE(Editor->OpenFile(Path));
        change();
        Dialogs.Shown.clear();
    }

    // Writes `other` under a new name and renames it over the file, as a
    // program that saves through a temporary file does.
    void ReplaceWith(const TVehicleFileBuilder& other) {
        other.Save(Dir.File("new.tmp"));
        std::filesystem::rename(Dir.File("new.tmp"), Path);
    }

    TTempDir Dir;
    std::string Path = Dir.File("cars.bin");
    TVehicleFileBuilder Builder;
    TScriptedDialogs Dialogs;
    std::unique_ptr<TEditor> Editor;
};

struct TDiskChange {
    const char* What;
    std::function<void()> Apply;
};

struct TWriteCommand {
    const char* What;
    std::function<bool(TEditor&)> Run;
};

// Car 1 is changed on disk; each command writes into it or reads from it.
TEST_F(DiskChangesTest, WritesAtOffsetsOfTheOldLayoutAreRefused) {
    const std::vector<TDiskChange> changes = {
        {"shortened", [this] { std::filesystem::resize_file(Path, 8 + 2 * 1784); }},
        {"lengthened", [this] {
             std::filesystem::resize_file(Path, 8 + 3 * 1784 + 16);
         }},
        {"car renamed", [this] {
             TVehicleFileBuilder other = Builder;
             other.SetRawName(1, {'b', 'u', 's'});
             other.Save(Path);
         }},
        {"cars moved, same size", [this] {
             TVehicleFileBuilder other;
             other.AddCar("fordtco", 1790);
             other.AddCar("taxi", 1774);
             other.AddCar("Flamer");
             other.Save(Path);
         }},
        {"replaced by another table", [this] {
             TVehicleFileBuilder other;
             other.AddCar("miller");
             other.AddCar("taxi", 2000);
             ReplaceWith(other);
         }},
    };
    const std::vector<TWriteCommand> commands = {
        {"flag write", [](TEditor& editor) {
             TFormContents form = editor.ShowRecord(1);
             form.RWDChecked = !form.RWDChecked;
             return editor.SaveCommand(1, form).Saved;
         }},
        {"value write", [](TEditor& editor) {
             TFormContents form = editor.ShowRecord(1);
             form.Texts[9] = "5";  // Gears
             return editor.SaveCommand(1, form).Saved;
         }},
        {"body copy onto the car", [](TEditor& editor) { return editor.CopyRecord(0, 1); }},
        {"body copy from the car", [](TEditor& editor) { return editor.CopyRecord(1, 2); }},
    };
    for (const auto& change : changes) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(change.What) + ", " + command.What);
            LoadThenChange(change.Apply);
            const Bytes before = ReadFileBytes(Path);
            EXPECT_FALSE(command.Run(*Editor));
            EXPECT_EQ(ReadFileBytes(Path), before);
            EXPECT_EQ(Dialogs.Shown.back(), Path + " has changed since it was loaded; open it again");
        }
    }
}

TEST_F(DiskChangesTest, FileReplacedByOneOfTheSameLayoutTakesTheWriteInPlace) {
    // The game or another editor saved new values: same cars, same lengths.
    TVehicleFileBuilder other = Builder;
    other.SetFloat(1, 44, 2222.0f).SetFloat(0, 600, 1.0f).SetByte(2, 1000, 0xAB);
    const std::size_t car1 = static_cast<std::size_t>(Builder.Offset(1));

    LoadThenChange([&] { ReplaceWith(other); });
    TFormContents form = Editor->ShowRecord(1);
    form.Texts[9] = "5";  // Gears, at record offset 120
    EXPECT_TRUE(Editor->SaveCommand(1, form).Saved);
    Bytes expected = other.Bytes();
    const Bytes five = LittleEndianFloat(5.0f);
    std::copy(five.begin(), five.end(), expected.begin() + static_cast<std::ptrdiff_t>(car1 + 120));
    EXPECT_EQ(ReadFileBytes(Path), expected) << "only the typed value is written; the new weight stays";

    LoadThenChange([&] { ReplaceWith(other); });
    EXPECT_TRUE(Editor->CopyRecord(0, 2));
    expected = other.Bytes();
    const std::size_t car0 = static_cast<std::size_t>(Builder.Offset(0));
    const std::size_t car2 = static_cast<std::size_t>(Builder.Offset(2));
    std::copy_n(expected.begin() + static_cast<std::ptrdiff_t>(car0 + 36), 1748,
                expected.begin() + static_cast<std::ptrdiff_t>(car2 + 36));
    EXPECT_EQ(ReadFileBytes(Path), expected) << "the body comes from the file as it is now";
}

}  // namespace
}  // namespace ombrelux::test
