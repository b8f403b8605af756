// The program started with file names, as a file manager's "Open with" and
// the desktop entry's %f start it, on an X server (Xvfb): the first file is
// open when the window first shows, as Soubor > Otevřít opens it; a file
// dropped onto the window is opened the same way.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "form/EditorForm.h"
#include "support/TempDir.h"
#include "support/VehicleFileBuilder.h"
#include "ui/Main.h"
#include "ui/Startup.h"

namespace {

std::vector<std::string> Failures;
bool Checked = false;
std::string First;
std::string Dropped;

void Expect(bool condition, const char* what) {
    if (!condition) Failures.emplace_back(what);
}

ombrelux::TMainForm* FindMainForm() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<ombrelux::TMainForm*>(window)) return form;
    return nullptr;
}

// Drops the files of `urls` onto the window, as a file manager's drag does.
bool Drop(ombrelux::TMainForm& window, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre = window.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

void CheckRunningProgram() {
    using namespace ombrelux;
    Checked = true;
    TMainForm* window = FindMainForm();
    Expect(window != nullptr && window->Presenter != nullptr, "the main window is up");
    if (window == nullptr || window->Presenter == nullptr) return;
    Expect(QApplication::platformName() == QStringLiteral("xcb"), "the window is on the X server");
    Expect(window->Presenter->Editor().FileName == First, "the first file named is open");
    Expect(window->CarNameBox->count() == 3, "its cars are listed");
    Expect(window->SaveButton->isEnabled(), "its first car can be edited");
    Expect(window->Presenter->OfferedFileName() == First, "the open dialog offers it next");

    Expect(!Drop(*window, {QUrl(QStringLiteral("https://example.org/cars.bin"))}), "a drop of no file is refused");
    Expect(Drop(*window, {QUrl::fromLocalFile(QString::fromStdString(Dropped)),
                          QUrl::fromLocalFile(QString::fromStdString(First))}),
           "a drop of files is taken");
    Expect(window->Presenter->Editor().FileName == Dropped, "the first file dropped is open");
    Expect(window->CarNameBox->count() == 2, "the dropped file's cars are listed");
    window->ExitMenu->trigger();
}

void ScheduleCheck() { QTimer::singleShot(0, CheckRunningProgram); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleCheck)

int main(int argc, char* argv[]) {
    if (argc < 1) return 1;
    ombrelux::test::TTempDir dir;
    std::filesystem::create_directories(dir.Path() + "/\xC5\x98idi\xC4\x8D aut");
    First = dir.Path() + "/\xC5\x98idi\xC4\x8D aut/my cars.bin";
    Dropped = dir.File("dropped.bin");
    ombrelux::test::TVehicleFileBuilder three;
    three.AddCar("fordtco");
    three.AddCar("alfa");
    three.AddCar("custom");
    three.Save(First);
    ombrelux::test::TVehicleFileBuilder two;
    two.AddCar("fordtco");
    two.AddCar("alfa");
    two.Save(Dropped);

    // The first name counts; a second is ignored.
    std::string program = argv[0];
    std::string second = Dropped;
    std::vector<char*> arguments = {program.data(), First.data(), second.data(), nullptr};
    const int exitCode = ombrelux::RunOmbrelux(3, arguments.data());
    Expect(Checked, "the event loop ran");
    Expect(exitCode == 0, "the exit code is 0");
    for (const std::string& failure : Failures) std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
    return Failures.empty() ? 0 : 1;
}
