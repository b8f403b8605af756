#include "ui/Startup.h"

#include <exception>

#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Copy.h"
#include "ui/Main.h"

namespace ombrelux {

void CreateForms() {
    MainForm = new TMainForm;
    AboutForm = new TAboutForm(MainForm);
    CopyForm = new TCopyForm(MainForm);
}

void DestroyForms() {
    delete CopyForm;
    CopyForm = nullptr;
    delete AboutForm;
    AboutForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
}

int RunOmbrelux(int argc, char* argv[]) {
    TApplication application(argc, argv);
    try {
        CreateForms();
        MainForm->show();
        TApplication::exec();
    } catch (...) {
        ShowException(std::current_exception());
    }
    DestroyForms();
    return 0;
}

}  // namespace ombrelux
