// Writes PNG pictures of the main window with the sample file loaded, the
// copy dialog and the about box into the build tree, so that anyone can look
// at them.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPixmap>
#include <QTest>

#include "ui/About.h"
#include "ui/Copy.h"
#include "ui/UiTestSupport.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

void Save(QWidget* window, const QString& name) {
    const QString folder = QStringLiteral(OMBRELUX_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/" + name;
    QVERIFY2(window->grab().save(path), qPrintable(path));
    qInfo("%s", qPrintable(path));
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

    TTempDir Folder;

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        const QString copy = QString::fromStdString(Folder.File("cars.bin"));
        QVERIFY(QFile::copy(QStringLiteral(OMBRELUX_SAMPLE_FILE), copy));
        TTestMainForm* form = CreateTestForms();
        form->OpenAnswers.push_back(copy);
        form->OpenMenu->trigger();
        QVERIFY(form->Scripted.Shown.empty());
        QCOMPARE(form->CarNameBox->count(), 8);
    }

    void cleanupTestCase() { DestroyTestForms(); }

    void MainWindow() { Save(MainForm, "main.png"); }

    void CopyDialog() {
        CopyForm->CarNames = MainForm->CarNameBox->model();
        CopyForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(CopyForm));
        CopyForm->ToBox->setCurrentIndex(1);
        Save(CopyForm, "copy.png");
        CopyForm->hide();
    }

    void AboutBox() {
        MainForm->AboutMenu->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
        Save(AboutForm, "about.png");
    }
};

OMBRELUX_UI_TEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
