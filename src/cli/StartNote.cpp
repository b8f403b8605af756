/*
 * Decides whether to greet a user who started the program without a prompt, and builds that text;
 * the path EditorBeside finds can go to StartNote, which drops the editor's paragraph when it is
 * empty.
 */
#include "cli/StartNote.h"

#include "platform/FileNames.h"

namespace ombrelux {

bool ShowsStartNote(std::size_t argumentCount, unsigned long consoleProcessCount) {
    // A program run from a prompt shares the console with its shell, giving a count of 2 or more.
    return argumentCount == 0 && consoleProcessCount == 1;
}

std::string StartNote(const std::string& editorFile) {
    std::string note =
        "ombrelux-cli is the command-line tool of Ombrelux. It runs in a command prompt\n"
        "(cmd or PowerShell), given a command and a vehicle file, as in\n"
        "\n"
        "    ombrelux-cli list cars.bin\n"
        "\n"
        "\"ombrelux-cli --help\" tells every command.\n";
    if (!editorFile.empty()) note += "\nThe editor with a window is ombrelux.exe, beside it:\n    " + editorFile + "\n";
    return note + "\nPress any key to close this window.\n";
}

std::string EditorBeside(const std::string& programFile, TFileSystem& files) {
    // Keeps the trailing separator: "C:\tools\ombrelux-cli.exe" leaves "C:\tools\". A bare file
    // name leaves an empty folder.
    const std::string folder = programFile.substr(0, programFile.size() - ExtractFileName(programFile).size());
    const std::string editor = folder + "ombrelux.exe";
    const auto status = files.Status(editor);
    return status && status->Kind == TFileKind::Regular ? editor : std::string();
}

}  // namespace ombrelux
