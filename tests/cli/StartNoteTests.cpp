// ombrelux-cli.exe started from Explorer tells what it is and waits for a
// key; started from a prompt, or with arguments, it runs as always.

#include "cli/StartNote.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace ombrelux {
namespace {

using test::TTempDir;

TEST(StartNoteTest, OnlyABareStartInAConsoleOfItsOwn) {
    struct TCase {
        std::size_t Arguments;
        unsigned long Processes;
        bool Shows;
    };
    for (const TCase c : {TCase{0, 1, true},    // a double-click: Windows made the console for it
                          TCase{0, 2, false},   // from cmd or PowerShell
                          TCase{0, 3, false},   // from a prompt through another program
                          TCase{0, 0, false},   // no console: output redirected, a service
                          TCase{1, 1, false}})  // a command given, in a console of its own
        EXPECT_EQ(ShowsStartNote(c.Arguments, c.Processes), c.Shows) << c.Arguments << " " << c.Processes;
}

TEST(StartNoteTest, NamesTheEditorOnlyWhenItIsBeside) {
    const TTempDir dir;
    const std::string program = dir.File("ombrelux-cli.exe");
    EXPECT_EQ(EditorBeside(program, SystemFileSystem()), "");
    std::filesystem::create_directory(test::FsPath(dir.File("ombrelux.exe")));
    EXPECT_EQ(EditorBeside(program, SystemFileSystem()), "");
    std::filesystem::remove(test::FsPath(dir.File("ombrelux.exe")));
    test::WriteFileBytes(dir.File("ombrelux.exe"), {'M', 'Z'});
    EXPECT_EQ(EditorBeside(program, SystemFileSystem()), dir.File("ombrelux.exe"));

    const std::string withEditor = StartNote(dir.File("ombrelux.exe"));
    EXPECT_NE(withEditor.find("    " + dir.File("ombrelux.exe") + "\n"), std::string::npos) << withEditor;
    const std::string without = StartNote("");
    EXPECT_EQ(without.find("ombrelux.exe"), std::string::npos) << without;
    for (const std::string& note : {withEditor, without}) {
        EXPECT_NE(note.find("ombrelux-cli --help"), std::string::npos);
        EXPECT_TRUE(note.ends_with("Press any key to close this window.\n"));
    }
}

}  // namespace
}  // namespace ombrelux
