// The editor in a process of its own, for the tests that need another user
// or a process to kill. Every message and question is printed as a line:
// "message: <text>" or "question: <text>".
//
//   ombrelux_editor_child probe
//   ombrelux_editor_child save PATH yes|no ROW TEXT [--pause|--pause-at-write]
//   ombrelux_editor_child copy PATH yes|no SOURCE DESTINATION [--pause|--pause-at-write]
//   ombrelux_editor_child backup PATH
//
// save puts TEXT into value row ROW of the first car (into each row of a
// list such as "0,1") and runs the save
// command; copy runs the copy command; backup answers Yes to the backup
// question alone. With --pause the program prints "loaded" after the load
// and waits for a line on its input before the command, so that the test
// can change the file in between. With --pause-at-write it prints "writing"
// right before the command's first write of a file (the backup's copy when
// one was asked for, else the first value) and waits for a line there. Exit code: 0 when the command did what it
// was asked, 1 when it refused or failed, 2 on bad arguments, 3 when the
// file did not load.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "edit/Editor.h"
#include "support/FaultyFileSystem.h"

namespace {

using namespace ombrelux;

class TPrintingDialogs : public TUserDialogs {
public:
    explicit TPrintingDialogs(bool answer) : Answer(answer) {}
    void ShowMessage(TMessageKind, const std::string& text) override { Print("message: " + text); }
    bool AskYesNo(const std::string& question) override {
        Print("question: " + question);
        return Answer;
    }
    static void Print(const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }

private:
    bool Answer;
};

int Usage() {
    std::fputs("usage: probe | save PATH yes|no ROW TEXT [--pause|--pause-at-write] | "
               "copy PATH yes|no SOURCE DESTINATION [--pause|--pause-at-write] | backup PATH\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "probe") return 0;
    if (args.size() < 2) return Usage();
    const std::string& command = args[0];
    const std::string& path = args[1];
    const bool pause = args.back() == "--pause";
    const bool pauseAtWrite = args.back() == "--pause-at-write";
    const std::size_t given = args.size() - (pause || pauseAtWrite ? 1 : 0);
    if (!((command == "save" || command == "copy") && given == 5) && !(command == "backup" && given == 2))
        return Usage();

    TPrintingDialogs dialogs(command == "backup" || args[2] == "yes");
    // The system's files, watched for the first write.
    test::TFaultyFileSystem files;
    bool paused = false;
    if (pauseAtWrite) {
        files.Before = [&paused](const std::string& what) {
            if (what != "write" || paused) return;
            paused = true;
            TPrintingDialogs::Print("writing");
            std::string line;
            std::getline(std::cin, line);
        };
    }
    TEditor editor(dialogs, files);
    if (!editor.OpenFile(path)) return 3;
    if (pause) {
        TPrintingDialogs::Print("loaded");
        std::string line;
        std::getline(std::cin, line);
    }
    try {
        if (command == "save") {
            TFormContents form = editor.FormShowing(0);
            std::istringstream rows(args[3]);
            for (std::string row; std::getline(rows, row, ',');) form.Texts.at(std::stoul(row)) = args[4];
            return editor.SaveCommand(0, form).Saved ? 0 : 1;
        }
        if (command == "copy") return editor.CopyCommand(std::stoi(args[3]), std::stoi(args[4])) ? 0 : 1;
        return editor.BackupPrompt() ? 0 : 1;
    } catch (const std::exception& error) {
        TPrintingDialogs::Print(std::string("error: ") + error.what());
        return 1;
    }
}
