#pragma once

// ombrelux-cli started from Explorer, by a double-click: the console Windows
// made for it closes as soon as the program ends, so instead of the bare
// usage error the program tells what it is and waits for a key.

#include <cstddef>
#include <string>

#include "platform/FileSystem.h"

namespace ombrelux {

// Whether to show the note: no arguments, and a console that holds this
// process alone (ConsoleProcessCount).
bool ShowsStartNote(std::size_t argumentCount, unsigned long consoleProcessCount);

// The note, naming `editorFile` when it is not empty.
std::string StartNote(const std::string& editorFile);

// The editor, ombrelux.exe, in the folder of `programFile` when it is there;
// empty when it is not.
std::string EditorBeside(const std::string& programFile, TFileSystem& files);

}  // namespace ombrelux
