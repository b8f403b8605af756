/*
 * Tests the main window through the widgets a user touches: it opens vehicle files in a temporary
 * folder, types, clicks and sends keys, then compares the fields, the questions asked and the
 * bytes on disk. Before each test, init writes a file of four cars and makes new windows. The open
 * dialog takes its file names from OpenAnswers and the questions their answers from
 * Scripted.Answers, while Scripted.Shown gathers what was shown. Real boxes are answered through
 * OnNextModal. Answers of both kinds have to be in place before the action that asks, because it
 * blocks until it is answered.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QAbstractItemView>
#include <QCompleter>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include <filesystem>

#include "data/FieldCaptions.h"
#include "form/FieldLayout.h"
#include "form/FormTexts.h"
#include "ui/About.h"
#include "ui/Copy.h"
#include "ui/UiTestSupport.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

QStringList ActionTexts(const QWidget* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    return texts;
}

}  // namespace

class MainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TEditorWindows> Windows;
    // Points into Windows and is valid as long as that set lives. Code that makes new windows must
    // fetch it again, as TheLocaleDecimalComma does.
    TTestMainForm* Form = nullptr;
    std::unique_ptr<TTempDir> Folder;
    std::string CarsPath;
    // The builder behind cars.bin. Tests change it and save it again before opening, and use
    // Offset to find where a car's record starts in the file.
    TVehicleFileBuilder Cars = SampleCars(4);

    // The load is finished when trigger() returns, so a caller can check its result on the next
    // line.
    void Open(const std::string& path) {
        Form->OpenAnswers.push_back(QString::fromStdString(path));
        Form->OpenMenu->trigger();
    }

    // An unknown name gives nullptr, so the names here must match the object names from the layout
    // table.
    QLineEdit* Edit(const char* name) const { return Form->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    const TEditor& Editor() const { return Windows->Presenter.Editor(); }
    // What the fields should hold for that car according to the editor. Comparing it with
    // FormContents checks the whole form at once. It has nothing to do with Scripted.Shown, the
    // list of messages.
    TFormContents Shown(int index) const { return Editor().FormShowing(index); }
    TFormContents FormContents() const { return Windows->Presenter.FormContents(); }
    // Whether a save would write anything: the fields against the car shown.
    bool FormChangesRecord() const {
        return Editor().FormChangesRecord(Windows->Presenter.CurrentCar(), FormContents());
    }

    // Every control that only a loaded file enables.
    std::vector<QWidget*> EditingControls() const {
        std::vector<QWidget*> controls{Form->CarNameBox, Form->SaveButton, Form->CopyButton, Form->CheckBoxRWDonoff,
                                       Form->CheckBoxFWDonoff};
        controls.insert(controls.end(), Form->Edits.begin(), Form->Edits.end());
        return controls;
    }

    // The two answers are not opposites: if some controls are enabled and some are not, both
    // EditingEnabled(true) and EditingEnabled(false) return false. A half-enabled form therefore
    // fails whichever state a test expects.
    bool EditingEnabled(bool enabled) const {
        for (const QWidget* control : EditingControls())
            if (control->isEnabled() != enabled) return false;
        return true;
    }

private slots:
    // The expected texts use a decimal point, so the machine's own locale must not decide.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init() {
        Folder = std::make_unique<TTempDir>();
        CarsPath = Folder->File("cars.bin");
        // Built anew because tests alter the builder, and saved before the windows are made so
        // that the file is there to open.
        Cars = SampleCars(4);
        Cars.Save(CarsPath);
        Windows = CreateTestForms();
        Form = TestMainForm(*Windows);
    }

    void cleanup() {
        StopModalAnswers();
        // The windows go before the folder, because the form follows its open file on disk and
        // should not outlive it.
        Windows.reset();
        Folder.reset();
    }

    void StartsWithOnlyTheMenu() {
        QCOMPARE(Form->windowTitle(), QStringLiteral("Ombrelux CZ"));
        // A tool window, centred on the desktop, that still ends the program when it closes.
        QCOMPARE(Form->windowType(), Qt::Tool);
        QVERIFY(Form->testAttribute(Qt::WA_QuitOnClose));
        // Centres are whole pixels, so a half pixel lost on each axis and in each rectangle is
        // allowed for.
        QVERIFY((Form->frameGeometry().center() - Form->screen()->availableGeometry().center()).manhattanLength() <= 2);
        QCOMPARE(Form->centralWidget()->size(), QSize(490, 363));
        QCOMPARE(Form->minimumSize(), Form->maximumSize());
        // The designed 363 pixels are those of the central widget; the menu bar comes on top of
        // them, whatever its height in the current style.
        QCOMPARE(Form->size().height(), Form->menuBar()->height() + 363);
        QCOMPARE(ActionTexts(Form->menuBar()), (QStringList{"Soubor", "Pomoc"}));
        QCOMPARE(ActionTexts(Form->FileMenu), (QStringList{"Otevřít", "Ukončit"}));
        QCOMPARE(ActionTexts(Form->HelpMenu), QStringList{"Info"});
        for (const QAction* item : {Form->OpenMenu, Form->ExitMenu, Form->AboutMenu}) QVERIFY(item->isEnabled());

        QVERIFY(EditingEnabled(false));
        QCOMPARE(Form->CarNameBox->count(), 0);
        for (const QLineEdit* edit : Form->Edits) QVERIFY(edit->text().isEmpty());
        QVERIFY(!Form->CheckBoxRWDonoff->isChecked());
        QVERIFY(!Form->CheckBoxFWDonoff->isChecked());
        QVERIFY(Editor().FileName.empty());
        QVERIFY(Editor().BackupName.empty());
        QVERIFY(Form->AboutForm->isHidden());
        QVERIFY(Form->CopyForm->isHidden());
    }

    // Compares each control with its row in the layout table, so a changed table moves the
    // expectation with it. The sizes written as numbers here are those of the controls that have
    // no row.
    void ControlsStandWhereTheCatalogueSays() {
        QCOMPARE(Form->ToolBar->geometry(), QRect(0, 0, 490, 25));
        QCOMPARE(Form->CarNameBox->geometry(), QRect(0, 2, 200, 21));
        QCOMPARE(Form->SaveButton->geometry(), QRect(200, 2, 75, 22));
        QCOMPARE(Form->CopyButton->geometry(), QRect(275, 2, 75, 22));
        QCOMPARE(Form->SaveButton->text(), QStringLiteral("Ulož"));
        QCOMPARE(Form->CopyButton->text(), QStringLiteral("Kopíruj"));
        QCOMPARE(Form->CarNameBox->toolTip(), QStringLiteral("Click Here to Select A Car Record"));
        QCOMPARE(Form->GroupBox1->geometry(), QRect(0, 25, 490, 338));
        QVERIFY(Form->GroupBox1->title().isEmpty());

        for (int field = 0; field < ValueFieldCount; ++field) {
            const TValueFieldLayout& row = ValueFieldLayouts[static_cast<std::size_t>(field)];
            const QLineEdit* edit = Form->Edits[static_cast<std::size_t>(field)];
            const QLabel* label = Form->Labels[static_cast<std::size_t>(field)];
            QCOMPARE(edit->objectName().toStdString(), std::string(row.EditName));
            QCOMPARE(edit->parentWidget(), Form->GroupBox1);
            QCOMPARE(edit->geometry(), QRect(row.Edit.Left, row.Edit.Top, row.Edit.Width, row.Edit.Height));
            QCOMPARE(edit->maxLength(), row.MaxLength);
            QCOMPARE(edit->toolTip().toStdString(), std::string(ValueEditHints[static_cast<std::size_t>(field)]));
            QCOMPARE(label->objectName().toStdString(), std::string(row.LabelName));
            QCOMPARE(label->text().toStdString(), std::string(FieldCaption(field)));
            QCOMPARE(label->toolTip().toStdString(), std::string(ValueLabelHints[static_cast<std::size_t>(field)]));
            QCOMPARE(label->buddy(), edit);
            QVERIFY(label->font().bold());
            QCOMPARE(label->pos(), QPoint(row.Label.Left, row.Label.Top));
            QCOMPARE(label->height(), row.Label.Height);
            // The width depends on the font, so a label may be wider than the table says, as long
            // as it ends before its edit begins.
            QVERIFY(label->width() >= row.Label.Width);
            QVERIFY(label->geometry().right() < edit->geometry().left());
        }
        for (const int flag : {RWDFlag, FWDFlag}) {
            const TFlagFieldLayout& row = FlagFieldLayouts[static_cast<std::size_t>(flag)];
            const QCheckBox* box = flag == RWDFlag ? Form->CheckBoxRWDonoff : Form->CheckBoxFWDonoff;
            QCOMPARE(box->objectName().toStdString(), std::string(row.CheckBoxName));
            // The captions are numbered through: the value fields first, the flags after them.
            // Flag 0 thus has the caption ValueFieldCount + 0.
            QCOMPARE(box->text().toStdString(), std::string(FieldCaption(ValueFieldCount + flag)));
            QCOMPARE(box->toolTip().toStdString(), std::string(FlagHints[static_cast<std::size_t>(flag)]));
            QCOMPARE(box->geometry(), QRect(row.Place.Left, row.Place.Top, row.Place.Width, row.Place.Height));
            QVERIFY(box->font().bold());
        }
    }

    // The caption starts at the control's left edge, in line with the labels
    // of the right column, and the box stands at its right edge; a click on
    // the caption ticks the box.
    void CheckBoxCaptionsLineUpWithTheLabels() {
        // The check boxes are disabled until a file is loaded, and a disabled box would ignore the
        // click below.
        Open(CarsPath);
        for (QCheckBox* box : {Form->CheckBoxRWDonoff, Form->CheckBoxFWDonoff}) {
            QCOMPARE(box->x(), Form->Labels[ValueFieldCount - 1]->x());
            const QImage picture = box->grab().toImage();
            // The pixel at the middle of the top row is taken as the background, so neither the
            // caption nor the box may reach that point.
            const QRgb ground = picture.pixel(picture.width() / 2, 0);
            // Both start beyond the opposite edge. A picture of nothing but background leaves them
            // at its width and at -1, and fails both checks.
            int first = picture.width();
            int last = -1;
            for (int x = 0; x < picture.width(); ++x)
                for (int y = 0; y < picture.height(); ++y)
                    if (picture.pixel(x, y) != ground) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            QVERIFY2(first <= 3, qPrintable(QString::number(first)));
            // The rightmost column is width - 1, so up to three empty columns are allowed: in a
            // picture 100 pixels wide the last drawn one must be 96 or higher.
            QVERIFY2(last >= picture.width() - 4, qPrintable(QString::number(last)));
            const bool ticked = box->isChecked();
            // Four pixels from the left is on the caption, far from the box at the right edge.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            QCOMPARE(box->isChecked(), !ticked);
        }
    }

    // A caption wider than its control would be cut; the fonts in use must
    // leave every one whole, in all three forms.
    void CaptionsAreWhole() {
        Form->OpenAnswers.push_back(QString::fromStdString(CarsPath));
        Form->OpenMenu->trigger();
        // CutCaptions returns the captions that do not fit, so a failed comparison prints which
        // ones they are.
        QCOMPARE(CutCaptions(Form), QStringList());
        QCOMPARE(CutCaptions(Form->CopyForm), QStringList());
        QCOMPARE(CutCaptions(Form->AboutForm), QStringList());
    }

    void OpenShowsTheFirstCar() {
        Open(CarsPath);

        QVERIFY(Form->Scripted.Shown.empty());
        QVERIFY(EditingEnabled(true));
        QCOMPARE(Editor().FileName, CarsPath);
        // The backup takes the name of the file with its extension replaced, in the same folder.
        QCOMPARE(Editor().BackupName, Folder->File("cars.bak"));
        QCOMPARE(Form->CarNameBox->count(), 4);
        for (int car = 0; car < 4; ++car)
            QCOMPARE(Form->CarNameBox->itemText(car).toStdString(), Editor().ListTexts()[static_cast<std::size_t>(car)]);
        QCOMPARE(Form->CarNameBox->itemText(0), QStringLiteral("Bolt Ace Coupe (fordtco)"));
        QCOMPARE(Form->CarNameBox->currentIndex(), 0);
        QCOMPARE(Edit("EditWeight")->text(), QStringLiteral("1234"));
        QCOMPARE(Edit("EditTurnRadius")->text(), QStringLiteral("6.5"));
        QCOMPARE(Edit("EditWheelbase")->text(), QStringLiteral("3.7"));
        QVERIFY(Form->CheckBoxRWDonoff->isChecked());
        QVERIFY(!Form->CheckBoxFWDonoff->isChecked());
        // The lines above check single values; this one covers the remaining fields too, against
        // what the editor gives for car 0.
        QVERIFY(FormContents() == Shown(0));
    }

    // Each load, the second too, leaves the keyboard in the car list.
    void ALoadGivesTheCarListTheKeyboard() {
        Open(CarsPath);
        QCOMPARE(QApplication::focusWidget(), Form->CarNameBox);
        // The focus is moved away first. Otherwise it would still be in the list from the first
        // load, and the second check would prove nothing.
        Edit("EditWeight")->setFocus();
        QCOMPARE(QApplication::focusWidget(), Edit("EditWeight"));
        Open(CarsPath);
        QCOMPARE(QApplication::focusWidget(), Form->CarNameBox);
    }

    // F10 opens the first menu, with or without a file; Escape closes it.
    void F10OpensTheFileMenu() {
        // The pass without a file has to come first, because a file once loaded stays loaded.
        for (const bool loaded : {false, true}) {
            if (loaded) Open(CarsPath);
            QTest::keyClick(Form, Qt::Key_F10);
            QCOMPARE(Form->menuBar()->activeAction(), Form->FileMenu->menuAction());
            QTRY_VERIFY(Form->FileMenu->isVisible());
            // The key is sent to the menu and not to the window, because an open popup is what
            // receives the keyboard.
            QTest::keyClick(Form->FileMenu, Qt::Key_Escape);
            QTRY_VERIFY(!Form->FileMenu->isVisible());
        }
    }

    // The dialog's choice, in Qt's UTF-16, reaches the core as the name on the disk.
    void OpensSavesAndBacksUpInAFolderWithACzechName() {
        const QString folder = QString::fromStdString(Folder->Path()) + QStringLiteral("/Řidič aut");
        QVERIFY(QDir().mkpath(folder));
        // The builder takes a plain byte string, so the name is encoded as Qt encodes file names
        // for the disk. The dialog's answer below stays a QString, and both must lead to the same
        // file.
        Cars.Save(QFile::encodeName(folder + QStringLiteral("/cars.bin")).toStdString());
        Form->OpenAnswers.push_back(folder + QStringLiteral("/cars.bin"));
        Form->OpenMenu->trigger();
        QVERIFY(Form->Scripted.Shown.empty());
        QCOMPARE(Form->CarNameBox->count(), 4);

        TypeInto(Edit("EditWeight"), "1300");
        Form->Scripted.Answers = {true};
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        // The question shows the bare file names, without the folder.
        QCOMPARE(Form->Scripted.Shown, (std::vector<std::string>{"? Backup cars.bin to cars.bak?", "Record Saved"}));
        QVERIFY(QFile::exists(folder + QStringLiteral("/cars.bak")));
    }

    void OpeningASecondFileReplacesTheList() {
        Open(CarsPath);
        const std::string otherPath = Folder->File("other.bin");
        // Two cars against four: the count tells the new list from the old one and from both
        // joined together.
        SampleCars(2).Save(otherPath);
        Open(otherPath);
        QCOMPARE(Form->CarNameBox->count(), 2);
        QCOMPARE(Editor().FileName, otherPath);
    }

    void CancelInTheOpenDialogChangesNothing() {
        // No answer is queued in OpenAnswers, which the test form treats as Cancel.
        Form->OpenMenu->trigger();
        QCOMPARE(Form->OpenDialogRuns, 1);
        QVERIFY(Form->Scripted.Shown.empty());
        QVERIFY(EditingEnabled(false));
        QVERIFY(Editor().FileName.empty());

        Open(CarsPath);
        Form->CarNameBox->setCurrentIndex(2);
        // setCurrentIndex does not emit the signal of a user's choice, so the handler that shows
        // the car is called directly.
        Form->CarNameBoxClick();
        TypeInto(Edit("EditWeight"), "99");
        Form->OpenMenu->trigger();
        // Three runs: the first Cancel, the load of cars.bin, and this Cancel.
        QCOMPARE(Form->OpenDialogRuns, 3);
        QVERIFY(Form->Scripted.Shown.empty());
        QCOMPARE(Form->CarNameBox->count(), 4);
        QCOMPARE(Form->CarNameBox->currentIndex(), 2);
        QCOMPARE(Edit("EditWeight")->text(), QStringLiteral("99"));
        QCOMPARE(Editor().FileName, CarsPath);
    }

    void AFailedOpenLeavesNothingToEdit() {
        Open(CarsPath);
        const std::string missing = Folder->File("missing.bin");
        Open(missing);
        QCOMPARE(Form->Scripted.Shown,
                 std::vector<std::string>{"unable to open file for reading " + missing + ": No such file or directory"});
        QCOMPARE(Form->CarNameBox->count(), 0);
        QVERIFY(EditingEnabled(false));
        for (const QLineEdit* edit : Form->Edits) QVERIFY(edit->text().isEmpty());
        // The editor keeps the name of the file it failed to open, not that of the one before,
        // although nothing is loaded from it.
        QCOMPARE(Editor().FileName, missing);

        // The failure is not final: a good file opened next enables the controls again.
        Open(CarsPath);
        QVERIFY(EditingEnabled(true));
    }

    void ATableWithoutRecordsLeavesNothingToEdit() {
        const std::string emptyPath = Folder->File("empty.bin");
        // A builder without cars writes a table of no records. That is a valid file, so no message
        // appears, but there is no car to enable the controls for.
        TVehicleFileBuilder().Save(emptyPath);
        Open(emptyPath);
        QVERIFY(Form->Scripted.Shown.empty());
        QCOMPARE(Form->CarNameBox->count(), 0);
        QVERIFY(EditingEnabled(false));
    }

    // With a typed value the window asks first: No puts the list back and
    // keeps the value, Yes shows the car picked.
    void TheUserPicksACar() {
        Open(CarsPath);
        Form->CarNameBox->setFocus();
        TypeInto(Edit("EditWeight"), "77");

        // No answer is queued, which counts as No.
        QTest::keyClick(Form->CarNameBox, Qt::Key_Down);
        const std::string asked = "? " + DiscardTypedQuestion(Editor().ListTexts()[0]);
        QCOMPARE(Form->Scripted.Shown, std::vector<std::string>{asked});
        QCOMPARE(Form->CarNameBox->currentIndex(), 0);
        QCOMPARE(Edit("EditWeight")->text(), QStringLiteral("77"));

        // A queued answer serves one question. It is used up by the next key.
        Form->Scripted.Answers = {true};
        QTest::keyClick(Form->CarNameBox, Qt::Key_Down);
        QCOMPARE(Form->Scripted.Shown, (std::vector<std::string>{asked, asked}));
        QCOMPARE(Form->CarNameBox->currentIndex(), 1);
        QVERIFY(FormContents() == Shown(1));
        // Nothing has been typed since the car was shown, so this step must not ask. If it did,
        // the missing answer would count as No and the third car would not appear.
        QTest::keyClick(Form->CarNameBox, Qt::Key_Down);
        QVERIFY(FormContents() == Shown(2));
        QCOMPARE(Edit("EditTurnRadius")->text(), QStringLiteral("8.125"));

        // A selection the program makes shows nothing.
        Form->CarNameBox->setCurrentIndex(0);
        QVERIFY(FormContents() == Shown(2));
    }

    // Each row sends one key to an edit that holds "12" with the cursor behind it. "127" means
    // that the key typed, "12" that it was kept out.
    void KeyFilters_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

        struct Row {
            const char* Name;
            int Key;
            QString Text;
            const char* Result;
            Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
        };
        // The comma is refused here because the windows use a decimal point; with a decimal comma
        // it is typed, as TheLocaleDecimalComma shows.
        const Row rows[] = {
            {"digit", Qt::Key_7, "7", "127"},
            {"full stop", Qt::Key_Period, ".", "12."},
            {"backspace", Qt::Key_Backspace, "\b", "1"},
            {"letter", Qt::Key_A, "a", "12"},
            {"exponent", Qt::Key_E, "E", "12"},
            {"minus", Qt::Key_Minus, "-", "12"},
            {"plus", Qt::Key_Plus, "+", "12"},
            {"comma", Qt::Key_Comma, ",", "12"},
            {"space", Qt::Key_Space, " ", "12"},
            {"control character", Qt::Key_V, QString(QChar(0x16)), "12"},
            {"non-Latin digit", Qt::Key_unknown, QString(QChar(0x0663)), "12"},
            // Keys that a QLineEdit types although Ctrl is held.
            {"AltGr letter", Qt::Key_Q, "@", "12", Qt::ControlModifier | Qt::AltModifier},
            {"Ctrl on the keypad", Qt::Key_Plus, "+", "12", Qt::ControlModifier | Qt::KeypadModifier},
            {"Ctrl and Shift joiner", Qt::Key_2, QString(QChar(0x200C)), "12",
             Qt::ControlModifier | Qt::ShiftModifier},
        };
        // The 14 keys are tried on both edits, which makes 28 rows. The edit's name in the row
        // name keeps them distinct.
        for (const char* edit : {"EditWeight", "EditTurnRadius"}) {
            for (const Row& row : rows)
                QTest::addRow("%s %s", edit, row.Name) << edit << row.Key << row.Text << row.Result << row.Modifiers;
        }
    }

    void KeyFilters() {
        QFETCH(QString, edit);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Open(CarsPath);
        QLineEdit* target = Edit(edit.toLatin1().constData());
        target->setText("12");
        target->setCursorPosition(2);
        // The event is built by hand because the rows need keys, modifiers and texts that QTest
        // would not put together, such as Key_Q with "@".
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QCOMPARE(target->text(), result);
    }

    void KeysThatTypeNothingPass() {
        Open(CarsPath);
        QLineEdit* edit = Edit("EditWeight");
        edit->setText("12");
        // From "12" with the cursor in front, Delete leaves "2"; End and 5 then make "25". The
        // filter has to let through the two keys that type no character.
        edit->setCursorPosition(0);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QStringLiteral("2"));
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_5);
        QCOMPARE(edit->text(), QStringLiteral("25"));
    }

    // Ctrl+A, C, V, X and Z select, copy, paste, cut and undo, with the
    // text such a key carries on X11 and Windows (a control character) and
    // the one QTest gives it (the letter).
    void EditingKeys_data() {
        QTest::addColumn<bool>("control");
        QTest::newRow("control character") << true;
        QTest::newRow("letter") << false;
    }

    void EditingKeys() {
        QFETCH(bool, control);
        const auto press = [control](QLineEdit* edit, char letter) {
            const auto key = static_cast<Qt::Key>(Qt::Key_A + (letter - 'a'));
            // Ctrl with a letter carries the letter's place in the alphabet as its control
            // character: 'a' becomes 1, 'c' 3, 'v' 22 and 'z' 26. The key code is the same in both
            // rows.
            const QChar text = control ? QChar(letter - 'a' + 1) : QChar(letter);
            QTest::sendKeyEvent(QTest::Click, edit, key, QString(text), Qt::ControlModifier);
        };
        Open(CarsPath);
        QLineEdit* weight = Edit("EditWeight");
        QLineEdit* hitPoints = Edit("EditHitPoints");
        // The clipboard outlives a row. Without this, a text from the row before could pass for
        // one that was copied here.
        QApplication::clipboard()->clear();
        weight->setText("1234");
        // setText also clears the undo history, so the paste below is the one step there is to
        // undo and Ctrl+Z leads back to "77".
        hitPoints->setText("77");

        press(weight, 'a');
        QCOMPARE(weight->selectedText(), QStringLiteral("1234"));
        press(weight, 'c');
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1234"));
        press(hitPoints, 'a');
        press(hitPoints, 'v');
        QCOMPARE(hitPoints->text(), QStringLiteral("1234"));
        press(hitPoints, 'z');
        QCOMPARE(hitPoints->text(), QStringLiteral("77"));
        press(hitPoints, 'a');
        press(hitPoints, 'x');
        QCOMPARE(hitPoints->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("77"));
        // The first edit was copied from, not cut, so its text has to be whole at the end.
        QCOMPARE(weight->text(), QStringLiteral("1234"));
    }

    // Tab into an edit selects its text and scrolls to its end; Tab out of
    // it shows the text from its first character again.
    void ALeftEditShowsItsTextFromTheStart() {
        Cars.SetFloat(0, 48, 1.234568e7f);
        // init has already written the file with the old value, so the changed builder must be
        // saved again before the file is opened.
        Cars.Save(CarsPath);
        Open(CarsPath);
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form));
        QLineEdit* wide = Edit("EditMaxSpeedKMH");
        QCOMPARE(wide->text(), QStringLiteral("1.234568E7"));
        // The edit scrolls as it paints.
        const auto cursorLeft = [wide] {
            wide->repaint();
            // The cursor rectangle is in the edit's own coordinates, so its left edge shows how
            // far the text is scrolled: near 0 the start is in view, in the right half the end of
            // a long text is.
            return wide->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        };

        wide->setFocus(Qt::TabFocusReason);
        QCOMPARE(wide->cursorPosition(), wide->text().size());
        // The value was chosen to be wider than the edit. A short text would leave the cursor near
        // the left edge even at its end.
        QVERIFY(cursorLeft() > wide->width() / 2);
        QTest::keyClick(wide, Qt::Key_Tab);
        QVERIFY(!wide->hasFocus());
        QCOMPARE(wide->cursorPosition(), 0);
        QVERIFY(cursorLeft() < 8);

        // Its own context menu keeps the selection that Copy acts on.
        wide->setFocus(Qt::TabFocusReason);
        // The reason tells the two cases apart: a popup takes the focus for a moment only, while
        // Tab really leaves the edit.
        QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(wide, &toMenu);
        QCOMPARE(wide->selectedText(), wide->text());
    }

    // The limit is the edit's maximum length, or the length of a longer text
    // that was shown, which stays whole.
    void TypingStopsAtTheMaximumLength() {
        // Six digits are shown, so six is the limit of this edit. The 7 is refused at first;
        // Backspace makes room for one character, which gives "123457", and the 8 is refused
        // again.
        Cars.SetFloat(0, 44, 123456);
        Cars.Save(CarsPath);
        Open(CarsPath);
        QLineEdit* weight = Edit("EditWeight");
        QCOMPARE(weight->text(), QStringLiteral("123456"));
        QTest::keyClick(weight, Qt::Key_End);
        QTest::keyClick(weight, Qt::Key_7);
        QCOMPARE(weight->text(), QStringLiteral("123456"));
        QTest::keyClick(weight, Qt::Key_Backspace);
        QTest::keyClick(weight, Qt::Key_7);
        QCOMPARE(weight->text(), QStringLiteral("123457"));
        QTest::keyClick(weight, Qt::Key_8);
        QCOMPARE(weight->text(), QStringLiteral("123457"));

        TypeInto(weight, "9876543");
        QCOMPARE(weight->text(), QStringLiteral("987654"));
        // The limit is still six after the handler of the car list has run again, even though the
        // field has been overtyped meanwhile.
        Form->CarNameBoxClick();
        TypeInto(weight, "9876543");
        QCOMPARE(weight->text(), QStringLiteral("987654"));
        // This field's shown value is short, so its own maximum of four holds and the last digit
        // of "98765" is lost.
        TypeInto(Edit("EditHitPoints"), "98765");
        QCOMPARE(Edit("EditHitPoints")->text(), QStringLiteral("9876"));
    }

    // A text wider than its edit is read from its first character, as a
    // program-set text is shown: the end alone would read as another number.
    void ShownValuesReadFromTheirStart() {
        // Values whose texts are long: a fraction, a large number and a negative one, spread over
        // two cars so that both the load and a later choice of a car are covered.
        Cars.SetFloat(1, 172, 1234.563f).SetFloat(1, 44, 12345678.0f).SetFloat(1, 88, -1294967296.0f);
        Cars.SetFloat(0, 48, 1.234568e7f);
        Cars.Save(CarsPath);
        Open(CarsPath);
        for (const int car : {0, 1}) {
            // Choosing the index alone shows nothing; the handler fills the edits.
            Form->CarNameBox->setCurrentIndex(car);
            Form->CarNameBoxClick();
            for (const QLineEdit* edit : Form->Edits) QCOMPARE(edit->cursorPosition(), 0);
        }
        QCOMPARE(Edit("EditTurnRadius")->text(), QStringLiteral("1234.563"));
        // The left edge of the cursor confirms that the edit is really scrolled to its start, not
        // just that the cursor position is 0.
        QVERIFY(Edit("EditTurnRadius")->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 8);
    }

    // Overtyping a selection may not make a text longer than the larger of
    // the edit's maximum length and the text that was shown.
    void OvertypingKeepsTheLengthLimit() {
        Cars.SetFloat(0, 172, 1234.563f);
        Cars.Save(CarsPath);
        Open(CarsPath);
        QLineEdit* radius = Edit("EditTurnRadius");
        radius->setFocus();
        // The text "1234.563" has eight characters. The 8 replaces the selected 1 and keeps the
        // length; the 9 would be a ninth character and is refused.
        radius->setSelection(0, 1);
        QTest::keyClick(radius, Qt::Key_8);
        QTest::keyClick(radius, Qt::Key_9);
        QCOMPARE(radius->text(), QStringLiteral("8234.563"));

        // Selects "563". Its place holds three characters, so 9, 8 and 7 go in and the 6 is
        // refused.
        radius->setSelection(5, 3);
        QTest::keyClicks(radius, "9876");
        QCOMPARE(radius->text(), QStringLiteral("8234.987"));
        // With the whole text selected the limit is still the eight characters that were shown,
        // not the edit's own smaller maximum.
        radius->setSelection(0, 8);
        QTest::keyClicks(radius, "123456789");
        QCOMPARE(radius->text(), QStringLiteral("12345678"));

        // A short shown text keeps the edit's own limit.
        QLineEdit* wheelbase = Edit("EditWheelbase");
        // From "3.7" with the 3 selected, 1 gives "1.7" and 2 gives "12.7". That is four
        // characters, the limit of this edit, so 3, 4 and 5 are refused.
        wheelbase->setSelection(0, 1);
        QTest::keyClicks(wheelbase, "12345");
        QCOMPARE(wheelbase->text().size(), 4);
    }

    // One wheel notch over the car list, which has no focus, would throw the
    // typed values away: it changes nothing; with the focus it picks a car.
    void TheWheelPicksACarOnlyInTheFocusedList() {
        Open(CarsPath);
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form));
        QLineEdit* weight = Edit("EditWeight");
        weight->setFocus();
        TypeInto(weight, "77");
        const auto notch = [this] {
            const QPointF inside(20, 10);
            // -120 is one notch towards the user, which moves a combo box to its next item. The
            // event is sent to the list itself, so the focus alone decides what happens.
            QWheelEvent wheel(inside, Form->CarNameBox->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(Form->CarNameBox, &wheel);
        };
        notch();
        QCOMPARE(Form->CarNameBox->currentIndex(), 0);
        QCOMPARE(weight->text(), QStringLiteral("77"));
        QCOMPARE(QApplication::focusWidget(), weight);

        Form->CarNameBox->setFocus();
        // The typed 77 would be lost, so the window asks, and this Yes lets the choice through.
        // The unfocused notch before it must not even ask, since its missing answer would hide the
        // difference.
        Form->Scripted.Answers = {true};
        notch();
        QCOMPARE(Form->CarNameBox->currentIndex(), 1);
        QVERIFY(FormContents() == Shown(1));
    }

    void SaveWritesTheChangedValue_data() {
        QTest::addColumn<bool>("backup");
        QTest::newRow("backup") << true;
        QTest::newRow("no backup") << false;
    }

    void SaveWritesTheChangedValue() {
        QFETCH(bool, backup);
        const std::string backupPath = Folder->File("cars.bak");
        Open(CarsPath);
        const auto before = ReadFileBytes(CarsPath);
        // The one question of the save is about the backup: true writes cars.bak, false goes on
        // without it.
        Form->Scripted.Answers = {backup};

        TypeInto(Edit("EditWeight"), "1300");
        Form->CheckBoxFWDonoff->setChecked(true);
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);

        QCOMPARE(Form->Scripted.Shown, (std::vector<std::string>{"? Backup cars.bin to cars.bak?", "Record Saved"}));
        auto expected = before;
        const auto weight = static_cast<std::size_t>(Cars.Offset(0) + 44);
        // 1300 as a 32-bit float is 0x44A28000, written lowest byte first. The bytes are spelled
        // out so that the expectation does not depend on a conversion in the test.
        const std::uint8_t weightBytes[] = {0x00, 0x80, 0xA2, 0x44};
        std::copy(std::begin(weightBytes), std::end(weightBytes), expected.begin() + static_cast<std::ptrdiff_t>(weight));
        // The flag is stored at offset 428 of the record, and ticking the box turns its byte into
        // 1.
        expected[static_cast<std::size_t>(Cars.Offset(0) + 428)] = 1;
        // The whole file is compared, so a save that touched a byte outside these two fields would
        // fail too.
        QVERIFY(ReadFileBytes(CarsPath) == expected);
        if (backup)
            QVERIFY(ReadFileBytes(backupPath) == before);
        else
            QVERIFY(!std::filesystem::exists(backupPath));
        QCOMPARE(Edit("EditWeight")->text(), QStringLiteral("1300"));
        // After the save the record in memory must agree with the fields, or the next save would
        // take the same values for changes.
        QVERIFY(!FormChangesRecord());
    }

    void SaveWithNothingChangedWritesNothing() {
        Open(CarsPath);
        const auto before = ReadFileBytes(CarsPath);
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        // No backup question comes first: the comparison with the record ends the save before
        // that.
        QCOMPARE(Form->Scripted.Shown, std::vector<std::string>{"Not Saving. Nothing has been Changed"});
        QVERIFY(ReadFileBytes(CarsPath) == before);
    }

    // The real backup question and plain message: Escape answers No, Enter Yes.
    void TheRealBackupQuestion() {
        Open(CarsPath);
        const std::string backupPath = Folder->File("cars.bak");
        const auto before = ReadFileBytes(CarsPath);
        // From here the form opens real message boxes, so Scripted.Answers has no part in this
        // test.
        Form->RealDialogs = true;
        QStringList seen;
        // Both boxes stand centred on the screen; a box is wide enough for
        // its caption and a window manager's buttons beside it.
        const auto onTheScreen = [](const QWidget* box) {
            const QPoint offset = box->frameGeometry().center() - box->screen()->geometry().center();
            QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
            QVERIFY2(box->width() >= 160, qPrintable(QString::number(box->width())));
        };
        // Checks and closes the plain message. It is kept by value in the question's handler,
        // because that handler runs later, from the event loop.
        auto answerMessage = [&seen, onTheScreen](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            QVERIFY(box != nullptr);
            seen << box->windowTitle() + "|" + box->text();
            onTheScreen(box);
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            box->button(QMessageBox::Ok)->click();
        };
        // Returns a handler for the question that answers with the given key. The key is sent to
        // the box, not to a button, so it is the box's own default and escape buttons that decide.
        auto answerQuestion = [&seen, answerMessage, onTheScreen](Qt::Key key) {
            return [&seen, answerMessage, onTheScreen, key](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                QVERIFY(box != nullptr);
                seen << box->windowTitle() + "|" + box->text();
                onTheScreen(box);
                QCOMPARE(box->icon(), QMessageBox::Question);
                QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
                QCOMPARE(box->escapeButton(), box->button(QMessageBox::No));
                // Must be set before the key: once the question closes, the save goes straight on
                // to its message, and no line of the test runs in between.
                OnNextModal(answerMessage, box);
                QTest::keyClick(box, key);
            };
        };

        TypeInto(Edit("EditWeight"), "1300");
        OnNextModal(answerQuestion(Qt::Key_Escape));
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QVERIFY(!std::filesystem::exists(backupPath));
        // The state between the two saves. The second backup has to equal this one and not the
        // first file, since a backup holds what the save is about to replace.
        const auto afterFirst = ReadFileBytes(CarsPath);
        QVERIFY(afterFirst != before);

        TypeInto(Edit("EditHitPoints"), "150");
        OnNextModal(answerQuestion(Qt::Key_Return));
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QVERIFY(ReadFileBytes(backupPath) == afterFirst);

        const QString question = QStringLiteral("Confirm|Backup cars.bin to cars.bak?");
        const QString saved = QStringLiteral("Ombrelux|Record Saved");
        QCOMPARE(seen, (QStringList{question, saved, question, saved}));
    }

    // A text that is not a number stops the save at its row; the error box
    // shows the conversion error and the window goes on.
    void ABadNumberEndsInTheErrorBox() {
        Open(CarsPath);
        const auto before = ReadFileBytes(CarsPath);
        const auto record = static_cast<std::size_t>(Cars.Offset(0));
        Form->Scripted.Answers = {false};
        TypeInto(Edit("EditWeight"), "1300");
        // The filter judges single keys, and a digit or a full stop is allowed, so "1..2" can be
        // typed. The conversion at the save finds that it is no number.
        TypeInto(Edit("EditHitPoints"), "1..2");
        TypeInto(Edit("EditTurnRadius"), "7");

        QString errorText;
        const auto answered = OnNextModal([&errorText](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QStringLiteral("Ombrelux"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            errorText = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);

        QVERIFY(*answered);
        QCOMPARE(errorText, QStringLiteral("'1..2' is not a valid floating point value."));
        QCOMPARE(Form->Scripted.Shown, std::vector<std::string>{"? Backup cars.bin to cars.bak?"});
        const auto after = ReadFileBytes(CarsPath);
        // The fields are written one after another: the weight comes before the bad field and is
        // already on disk, while the hit points and the turn radius behind them keep their old
        // bytes.
        QVERIFY(Slice(after, record + 44, 4) == LittleEndianFloat(1300));
        QVERIFY(Slice(after, record + 88, 4) == Slice(before, record + 88, 4));
        QVERIFY(Slice(after, record + 172, 4) == Slice(before, record + 172, 4));
        // The refused text stays in its edit for the user to correct.
        QCOMPARE(Edit("EditHitPoints")->text(), QStringLiteral("1..2"));

        TypeInto(Edit("EditHitPoints"), "150");
        Form->Scripted.Shown.clear();
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QCOMPARE(Form->Scripted.Shown.back(), std::string("Record Saved"));
        const auto fixed = ReadFileBytes(CarsPath);
        QVERIFY(Slice(fixed, record + 88, 4) == LittleEndianFloat(150));
        // The 7 typed before the failed save was still waiting in its field, and the second save
        // writes it along with the corrected 150.
        QVERIFY(Slice(fixed, record + 172, 4) == LittleEndianFloat(7));
    }

    // The key filter keeps letters out, but a pasted text goes in as it is:
    // a text that reads as no finite number is refused as the command-line
    // tool refuses it, and nothing of the car is written.
    void APastedNonFiniteNumberEndsInTheErrorBox() {
        // "1e39" reads as a number but is beyond the largest 32-bit float, about 3.4e38, so it
        // gets a message of its own.
        for (const QString& pasted : {QStringLiteral("nan"), QStringLiteral("-inf"), QStringLiteral("1e39")}) {
            Open(CarsPath);
            const auto before = ReadFileBytes(CarsPath);
            Form->Scripted.Answers = {false};
            auto* weight = qobject_cast<QLineEdit*>(Edit("EditWeight"));
            weight->selectAll();
            // insert() puts the text in without key events, as a paste does, so the key filter
            // does not see its letters.
            weight->insert(pasted);

            QString errorText;
            const auto answered = OnNextModal([&errorText](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                QVERIFY(box != nullptr);
                errorText = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            QTest::mouseClick(Form->SaveButton, Qt::LeftButton);

            QVERIFY(*answered);
            const QString expected = pasted == QStringLiteral("1e39")
                                         ? QStringLiteral("'1e39' is out of the range of a 32-bit floating point value.")
                                         : QStringLiteral("'%1' is not a finite number.").arg(pasted);
            QCOMPARE(errorText, expected);
            QVERIFY(ReadFileBytes(CarsPath) == before);
            // Scripted.Shown is not cleared between the passes and grows, so it is searched for
            // the message instead of being compared as a whole.
            QVERIFY(std::find(Form->Scripted.Shown.begin(), Form->Scripted.Shown.end(), "Record Saved") ==
                    Form->Scripted.Shown.end());
        }
    }

    void CopyWithTheRealDialog() {
        Open(CarsPath);
        const auto before = ReadFileBytes(CarsPath);
        Form->Scripted.Answers = {false};
        const auto answered = OnNextModal([this](QWidget* window) {
            auto* dialog = qobject_cast<TCopyForm*>(window);
            QVERIFY(dialog == Form->CopyForm);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Zkopírovat hodnoty"));
            QCOMPARE(dialog->FromBox->count(), 4);
            QCOMPARE(dialog->ToBox->count(), 4);
            QCOMPARE(dialog->FromBox->itemText(3), Form->CarNameBox->itemText(3));
            QCOMPARE(dialog->FromBox->currentIndex(), 0);
            QCOMPARE(dialog->ToBox->currentIndex(), 0);
            // Both lists start on 0. Two steps down choose car 2 as the source and one step car 1
            // as the destination.
            QTest::keyClick(dialog->FromBox, Qt::Key_Down);
            QTest::keyClick(dialog->FromBox, Qt::Key_Down);
            QTest::keyClick(dialog->ToBox, Qt::Key_Down);
            QTest::mouseClick(dialog->CopyButton, Qt::LeftButton);
        });
        QTest::mouseClick(Form->CopyButton, Qt::LeftButton);

        QVERIFY(*answered);
        QVERIFY(Form->CopyForm->isHidden());
        QVERIFY(Form->CopyForm->CopyConfirmed);
        QCOMPARE(Form->Scripted.Shown,
                 (std::vector<std::string>{"? Backup cars.bin to cars.bak?", "Copied Record Saved"}));
        auto expected = before;
        // The copied part starts 36 bytes into a record and is 1748 bytes long, so offsets 36 to
        // 1783 are taken over. The first 36 bytes of the destination keep their own contents.
        const auto source = static_cast<std::size_t>(Cars.Offset(2) + 36);
        const auto destination = static_cast<std::size_t>(Cars.Offset(1) + 36);
        std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(source), 1748,
                    expected.begin() + static_cast<std::ptrdiff_t>(destination));
        QVERIFY(ReadFileBytes(CarsPath) == expected);
        // The destination is shown, with the car list's focus.
        QCOMPARE(Form->CarNameBox->count(), 4);
        QCOMPARE(Form->CarNameBox->currentIndex(), 1);
        // 8.125 is the turn radius of the third car, so the form shows the copied values and not
        // the old ones of car 1.
        QCOMPARE(Edit("EditTurnRadius")->text(), QStringLiteral("8.125"));
        QVERIFY(FormContents() == Shown(1));
        // Asks the form instead of the application, so the answer holds even if the window is not
        // active after the dialog.
        QCOMPARE(Form->focusWidget(), Form->CarNameBox);
    }

    // The refusal is a real plain message over the dialog, which stays open.
    void CopyRefusesTheSameCar() {
        Open(CarsPath);
        const auto before = ReadFileBytes(CarsPath);
        Form->RealDialogs = true;
        QString message;
        const auto answered = OnNextModal([&message](QWidget* window) {
            auto* dialog = qobject_cast<TCopyForm*>(window);
            QVERIFY(dialog != nullptr);
            // The message opens during the Copy click, so its handler has to be set inside the
            // dialog's handler, before that click.
            OnNextModal(
                [&message](QWidget* box) {
                    auto* messageBox = qobject_cast<QMessageBox*>(box);
                    QVERIFY(messageBox != nullptr);
                    message = messageBox->windowTitle() + "|" + messageBox->text();
                    messageBox->button(QMessageBox::Ok)->click();
                },
                dialog);
            QTest::mouseClick(dialog->CopyButton, Qt::LeftButton);
            // The click returns when the message has been closed. If the refusal had closed the
            // dialog too, this would show it.
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->CopyConfirmed);
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(Form->CopyButton, Qt::LeftButton);

        QVERIFY(*answered);
        QCOMPARE(message, QStringLiteral("Ombrelux|Can not copy information to the same car"));
        QVERIFY(!Form->CopyForm->CopyConfirmed);
        QVERIFY(Form->Scripted.Shown.empty());
        QVERIFY(ReadFileBytes(CarsPath) == before);
    }

    void CancelledCopyKeepsTheForm() {
        Open(CarsPath);
        const auto before = ReadFileBytes(CarsPath);
        TypeInto(Edit("EditWeight"), "42");
        const auto answered = OnNextModal([](QWidget* window) {
            auto* dialog = qobject_cast<TCopyForm*>(window);
            QVERIFY(dialog != nullptr);
            // A different destination makes the choice one that could be copied, so it is the
            // closing alone that stops the copy.
            dialog->ToBox->setCurrentIndex(1);
            dialog->close();
        });
        QTest::mouseClick(Form->CopyButton, Qt::LeftButton);
        QVERIFY(*answered);
        QVERIFY(!Form->CopyForm->CopyConfirmed);
        QVERIFY(Form->Scripted.Shown.empty());
        QVERIFY(ReadFileBytes(CarsPath) == before);
        // Cancel does not show the car again, which would have replaced the typed 42.
        QCOMPARE(Edit("EditWeight")->text(), QStringLiteral("42"));
    }

    void TheAboutBoxIsOneInstance() {
        Open(CarsPath);
        Form->AboutMenu->trigger();
        // The second trigger comes while the box is open. It must bring up the same box and not
        // add another, which the count below confirms.
        Form->AboutMenu->trigger();
        QVERIFY(Form->AboutForm->isVisible());
        QCOMPARE(Form->findChildren<TAboutForm*>().size(), 1);
        QCOMPARE(Form->AboutForm->windowTitle(), QStringLiteral("Info"));
        QCOMPARE(Form->AboutForm->size(), QSize(215, 187));
        QCOMPARE(Form->AboutForm->StaticTexts[0]->text(), QStringLiteral("Ombrelux"));
        QCOMPARE(Form->AboutForm->StaticTexts[5]->text(), QStringLiteral("Version 0.0.0.9 cz"));
        // Neither Escape nor Return closes this box; the close box does.
        QTest::keyClick(Form->AboutForm, Qt::Key_Escape);
        QTest::keyClick(Form->AboutForm, Qt::Key_Return);
        QVERIFY(Form->AboutForm->isVisible());
        Form->AboutForm->close();
        QVERIFY(Form->AboutForm->isHidden());
        Form->AboutMenu->trigger();
        QVERIFY(Form->AboutForm->isVisible());
        // The About box is not modal, so the car list behind it still takes the key while the box
        // is open.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTest::keyClick(Form->CarNameBox, Qt::Key_Down);
        QVERIFY(FormContents() == Shown(1));
    }

    void DialogsAreCentredFirstThenStayWhereLeft() {
        Open(CarsPath);
        const QPoint centre = Form->frameGeometry().center();
        // As the window manager moves a window: through its native window.
        const auto movedByTheUser = [](QWidget* window) {
            window->windowHandle()->setPosition(20, 30);
            // The window system may report the move later, so the comparison is repeated for a
            // while until it holds.
            QTRY_COMPARE(window->geometry().topLeft(), QPoint(20, 30));
        };

        Form->AboutMenu->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form->AboutForm));
        QVERIFY((Form->AboutForm->frameGeometry().center() - centre).manhattanLength() <= 2);
        // The first place is the program's, the next ones are the user's. Without the move both
        // showings could be centred and the test could not tell a kept place from a new one.
        movedByTheUser(Form->AboutForm);
        Form->AboutForm->close();
        Form->AboutMenu->trigger();
        QCOMPARE(Form->AboutForm->geometry().topLeft(), QPoint(20, 30));

        QPoint firstPlace, secondPlace;
        auto answered = OnNextModal([&](QWidget* window) {
            firstPlace = window->frameGeometry().center();
            // Moves the copy dialog while it is open and then closes it, so that the second click
            // on Copy has a place to come back to.
            movedByTheUser(window);
            window->close();
        });
        QTest::mouseClick(Form->CopyButton, Qt::LeftButton);
        QVERIFY(*answered);
        QVERIFY((firstPlace - centre).manhattanLength() <= 2);
        answered = OnNextModal([&](QWidget* window) {
            secondPlace = window->geometry().topLeft();
            window->close();
        });
        QTest::mouseClick(Form->CopyButton, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(secondPlace, QPoint(20, 30));
    }

    void TabVisitsTheControlsInOrder() {
        Open(CarsPath);
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form));
        Form->CarNameBox->setFocus(Qt::TabFocusReason);

        QStringList expected{"SaveButton", "CopyButton", "CheckBoxFWDonoff", "CheckBoxRWDonoff"};
        std::vector<std::pair<int, std::string_view>> edits;
        // The table gives each edit its place in the tab order. Pairs sort by their first part, so
        // the names come out in that order.
        for (const TValueFieldLayout& row : ValueFieldLayouts) edits.emplace_back(row.EditTabOrder, row.EditName);
        std::sort(edits.begin(), edits.end());
        for (const auto& edit : edits) expected << QString::fromUtf8(edit.second.data(), static_cast<qsizetype>(edit.second.size()));
        expected << "CarNameBox";
        // Four names stand before the edits, so position 4 is the first edit. The three literal
        // names tie the order to fixed values, since the rest of the list is taken from the table
        // itself.
        QCOMPARE(expected.mid(4, 3), (QStringList{"EditTurnRadius", "EditHitPoints", "EditWeight"}));

        QStringList visited;
        // As many Tab presses as there are names, so the last one has to come back to the car list
        // where the walk began.
        for (qsizetype step = 0; step < expected.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // Exit and the close box close the window; with a typed value each asks
    // once, and No keeps the window open.
    void ExitClosesTheWindow() {
        Open(CarsPath);
        Form->ExitMenu->trigger();
        QVERIFY(!Form->isVisible());
        QVERIFY(Form->Scripted.Shown.empty());

        for (const bool closeBox : {false, true}) {
            // Closing only hid the window. The same object is shown again with its file still
            // loaded.
            Form->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form));
            Form->Scripted.Shown.clear();
            TypeInto(Edit("EditWeight"), "1");
            // Both branches must have the type void, and close() returns bool, hence the cast.
            const auto close = [&] { closeBox ? static_cast<void>(Form->close()) : Form->ExitMenu->trigger(); };
            // No answer is queued, so the question counts as No and the window stays with its
            // typed value.
            close();
            const std::string asked = "? " + DiscardTypedQuestion(Editor().ListTexts()[0]);
            QCOMPARE(Form->Scripted.Shown, std::vector<std::string>{asked});
            QVERIFY(Form->isVisible());
            QCOMPARE(Edit("EditWeight")->text(), QStringLiteral("1"));
            Form->Scripted.Answers = {true};
            close();
            QCOMPARE(Form->Scripted.Shown, (std::vector<std::string>{asked, asked}));
            QVERIFY(!Form->isVisible());
        }
    }

    // Another program writes the file in place, renames a new one over it,
    // then writes that one: the window shows each without being activated.
    void TheWindowFollowsItsFileOnDisk() {
        Open(CarsPath);
        TypeInto(Edit("EditHitPoints"), "150");
        const std::size_t weight = static_cast<std::size_t>(Cars.Offset(0) + 44);
        // Takes the current file, replaces the four bytes of the first car's weight and writes the
        // result to path, which may be the same file or a new one.
        const auto written = [&](float value, const std::string& path) {
            auto bytes = ReadFileBytes(CarsPath);
            const auto four = LittleEndianFloat(value);
            std::copy(four.begin(), four.end(), bytes.begin() + static_cast<std::ptrdiff_t>(weight));
            WriteFileBytes(path, bytes);
        };
        written(1500, CarsPath);
        QTRY_COMPARE(Edit("EditWeight")->text(), QStringLiteral("1500"));
        written(1600, Folder->File("new.tmp"));
        // The rename puts a different file under the old name. Following the old file itself would
        // end here, so the write of 1700 below checks that the new one is followed.
        std::filesystem::rename(FsPath(Folder->File("new.tmp")), FsPath(CarsPath));
        QTRY_COMPARE(Edit("EditWeight")->text(), QStringLiteral("1600"));
        written(1700, CarsPath);
        QTRY_COMPARE(Edit("EditWeight")->text(), QStringLiteral("1700"));
        // Three reloads later the value typed by the user is still there: a reload replaces the
        // fields that were not touched and asks nothing.
        QCOMPARE(Edit("EditHitPoints")->text(), QStringLiteral("150"));
        QVERIFY(Form->Scripted.Shown.empty());
    }

    // While the window waits for another run it shows the wait cursor and
    // goes on handling its events; the cursor goes once the wait is over.
    void TheWindowShowsThatItWaits() {
        bool handled = false;
        // The timer is due at once but needs a pass of the event loop. No line before the check
        // runs one except ShowWaiting, so handled proves that it does.
        QTimer::singleShot(0, Form, [&handled] { handled = true; });
        Form->ShowWaiting(true);
        QVERIFY(handled);
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Qt keeps override cursors on a stack. Two calls with true and one with false must leave
        // it empty, so the second true may not push another cursor.
        Form->ShowWaiting(true);
        Form->ShowWaiting(false);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void TheRealOpenDialog() {
        Form->RealOpenDialog = true;
        // The test needs Qt's own dialog, since it looks for the file name's edit among the
        // dialog's children.
        Form->OpenDialog()->setOption(QFileDialog::DontUseNativeDialog);
        const QString path = QString::fromStdString(CarsPath);
        const auto chosen = OnNextModal([&path](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Zelvane Vehicle File"));
            QCOMPARE(dialog->nameFilters(), (QStringList{"*.bin (*.bin)", "*.bak (*.bak)"}));
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("*.bin"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Form->OpenMenu->trigger();
        QVERIFY(*chosen);
        QCOMPARE(Form->CarNameBox->count(), 4);
        QCOMPARE(Editor().FileName, CarsPath);

        const auto cancelled = OnNextModal([&path](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            QVERIFY(dialog != nullptr);
            // The second run starts with the file chosen before, so the dialog keeps its choice
            // between two openings.
            QCOMPARE(dialog->selectedFiles(), QStringList{path});
            dialog->reject();
        });
        Form->OpenMenu->trigger();
        QVERIFY(*cancelled);
        QCOMPARE(Form->CarNameBox->count(), 4);
        QVERIFY(Form->Scripted.Shown.empty());
    }

    // Return typed while the file name's completion list is open accepts the
    // dialog and leaves the list, a window of its own, open; nothing of the
    // dialog may stay on the screen after it.
    void TheOpenDialogLeavesNoCompletionListBehind() {
        Form->RealOpenDialog = true;
        Form->OpenDialog()->setOption(QFileDialog::DontUseNativeDialog);
        // Becomes null by itself if the list is destroyed, so the check after the dialog can tell
        // a hidden list from a deleted one.
        QPointer<QAbstractItemView> list;
        const QString path = QString::fromStdString(CarsPath);
        const auto chosen = OnNextModal([&list, &path](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            auto* name = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(dialog != nullptr && name != nullptr && name->completer() != nullptr);
            name->setText(path);
            list = name->completer()->popup();
            name->completer()->complete();
            QTRY_VERIFY(list->isVisible());
            // accept() is protected in QFileDialog but public in QDialog. The call through the
            // base class is still virtual and runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
        Form->OpenMenu->trigger();
        QVERIFY(*chosen);
        QCOMPARE(Editor().FileName, CarsPath);
        QVERIFY(list);
        QVERIFY(!list->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // Where the locale writes decimal commas, the values are shown, typed and
    // parsed with the comma.
    void TheLocaleDecimalComma() {
        // The separator is taken when the windows are made, so the ones from init, made with a
        // decimal point, are replaced. Form pointed into them and is fetched again.
        Windows.reset();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Windows = CreateTestForms();
        Form = TestMainForm(*Windows);
        // Set back at once and not at the end, because a failed check leaves the function early
        // and would pass the German locale on to later tests. The new editor has its separator
        // already.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(Editor().DecimalSeparator, ',');

        Open(CarsPath);
        QCOMPARE(Edit("EditWheelbase")->text(), QStringLiteral("3,7"));
        QCOMPARE(Edit("EditTurnRadius")->text(), QStringLiteral("6,5"));
        QCOMPARE(Edit("EditWeight")->text(), QStringLiteral("1234"));
        // Showing 3.7 as "3,7" and reading it back must give the stored value, or an untouched
        // form would count as changed.
        QVERIFY(!FormChangesRecord());

        TypeInto(Edit("EditWheelbase"), "3,8");
        QCOMPARE(Edit("EditWheelbase")->text(), QStringLiteral("3,8"));
        Form->Scripted.Answers = {false};
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QCOMPARE(Form->Scripted.Shown.back(), std::string("Record Saved"));
        const auto record = static_cast<std::size_t>(Cars.Offset(0));
        // The wheelbase is stored at offset 136. The file holds the same binary float whatever the
        // locale; the comma exists in the fields alone.
        QVERIFY(Slice(ReadFileBytes(CarsPath), record + 136, 4) == LittleEndianFloat(3.8f));
    }
};

OMBRELUX_UI_TEST_MAIN(MainTest)
#include "MainTest.moc"
