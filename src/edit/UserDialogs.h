#pragma once

#include <string>

namespace ombrelux {

// What a plain message tells: that something was done, or that something went
// wrong. The window shows both alike; the command-line tool sorts them by it.
enum class TMessageKind { Information, Error };

// How the editor reaches the user. The window implements it with message
// boxes; the command-line tool and the tests answer it themselves.
class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;
    // A plain message with an OK button.
    virtual void ShowMessage(TMessageKind kind, const std::string& text) = 0;
    // A file operation that failed: `text` names what failed, `reason` is the
    // system's word for why ("No such file or directory"). The window shows
    // the text alone; the command-line tool adds the reason.
    virtual void ShowFileError(const std::string& text, const std::string& reason) {
        static_cast<void>(reason);
        ShowMessage(TMessageKind::Error, text);
    }
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    // The records loaded before are gone: what showed them shows none from
    // now on. A load drops them before it reads the file, so that a failed
    // load never shows them behind its message.
    virtual void RecordsDropped() {}
    // A load or a write waits for another run of the program that holds the
    // file: called again and again, about every 100 ms, until the wait ends,
    // so that a window can stay painted and show that it waits.
    virtual void WaitingForOtherRun() {}
};

}  // namespace ombrelux
