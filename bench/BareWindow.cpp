// The yardstick of bench/startup.sh: a main window with the editor's window
// flags and client area and nothing else, no font, icon, menu or dialog of
// the program's own.

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setAttribute(Qt::WA_QuitOnClose, true);
    auto* client = new QWidget(&window);
    client->setFixedSize(490, 363);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}
