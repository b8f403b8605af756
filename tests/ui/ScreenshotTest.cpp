// Writes PNG pictures of the main window with the sample file loaded, the
// copy dialog and the about box into the build tree, so that anyone can look
// at them. On an X server with a window manager (tools/take-screenshots.sh
// starts one when Xvfb and openbox are installed) it also takes the whole
// screen with the main window, the backup question and a message, frames
// and places included.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/About.h"
#include "ui/Copy.h"
#include "ui/UiTestSupport.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

void SavePicture(const QPixmap& picture, const QString& name) {
    const QString folder = QStringLiteral(OMBRELUX_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/" + name;
    QVERIFY2(picture.save(path), qPrintable(path));
    qInfo("%s", qPrintable(path));
}

void Save(QWidget* window, const QString& name) { SavePicture(window->grab(), name); }

// The whole screen as the X server shows it, after the window manager has
// framed and painted what was just shown; the place of `window`'s frame
// against the screen's centre goes to the log.
void SaveScreen(const QWidget* window, const QString& name) {
    QTest::qWait(700);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = window->frameGeometry();
    qInfo("%s: frame %d,%d %dx%d, centre %d,%d, screen centre %d,%d", qPrintable(name), frame.x(), frame.y(),
          frame.width(), frame.height(), frame.center().x(), frame.center().y(), screen->geometry().center().x(),
          screen->geometry().center().y());
    SavePicture(screen->grabWindow(0), name);
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

    TTempDir Folder;
    std::unique_ptr<TEditorWindows> Windows;
    TTestMainForm* Form = nullptr;

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        const QString copy = QString::fromStdString(Folder.File("cars.bin"));
        QVERIFY(QFile::copy(QStringLiteral(OMBRELUX_SAMPLE_FILE), copy));
        Windows = CreateTestForms();
        Form = TestMainForm(*Windows);
        Form->OpenAnswers.push_back(copy);
        Form->OpenMenu->trigger();
        QVERIFY(Form->Scripted.Shown.empty());
        QCOMPARE(Form->CarNameBox->count(), 8);
    }

    void cleanupTestCase() { Windows.reset(); }

    void MainWindow() { Save(Form, "main.png"); }

    void CopyDialog() {
        TCopyForm* dialog = Form->CopyForm;
        for (const std::string& car : Windows->Presenter.Editor().ListTexts())
            dialog->CarNames.push_back(QString::fromStdString(car));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->ToBox->setCurrentIndex(1);
        Save(dialog, "copy.png");
        dialog->hide();
    }

    void AboutBox() {
        Form->AboutMenu->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form->AboutForm));
        Save(Form->AboutForm, "about.png");
        Form->AboutForm->hide();
    }

    void TheScreenOfAnXServer() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server");
        TTestMainForm* form = Form;
        SaveScreen(form, "screen-main.png");

        form->RealDialogs = true;
        TypeInto(form->Edits[0], "1300");
        const auto answered = OnNextModal([](QWidget* question) {
            SaveScreen(question, "screen-question.png");
            OnNextModal(
                [](QWidget* message) {
                    SaveScreen(message, "screen-message.png");
                    static_cast<QMessageBox*>(message)->button(QMessageBox::Ok)->click();
                },
                question);
            static_cast<QMessageBox*>(question)->button(QMessageBox::No)->click();
        });
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QVERIFY(*answered);
    }
};

OMBRELUX_UI_TEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
