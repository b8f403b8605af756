// The yardsticks of bench/startup.sh: a main window with the editor's window
// flags and client area and nothing else, no font, icon, menu or dialog of
// the program's own; with --text, the same window showing one line of text,
// which is what makes a program read the font configuration before its
// window maps.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QMainWindow window;
    window.setWindowTitle(withText ? QStringLiteral("Bare window with text") : QStringLiteral("Bare window"));
    window.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setAttribute(Qt::WA_QuitOnClose, true);
    auto* client = new QWidget(&window);
    client->setFixedSize(490, 363);
    if (withText) new QLabel(QStringLiteral("Hmotnost v kg"), client);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}
