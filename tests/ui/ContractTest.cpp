// The contract of both windows (support/FaceContract.h) on the Qt window:
// the program's own windows and presenter, made as start-up makes them, with
// their real dialogs, driven through Qt's events.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

#include "data/FieldCatalogue.h"
#include "support/FaceContract.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"

using namespace ombrelux;
using namespace ombrelux::test;

namespace {

// QRect counts right() as left + width - 1, so a rectangle at 10 with width 5 has right() 14.
// Handing over sizes instead of edges keeps that difference of one out of the comparisons.
TRectPx Px(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

// Carries out the steps of a contract case on the real widgets and reads their state back. Steps
// arrive as events, action triggers or direct calls on a widget; the questions read the windows as
// they stand at that moment and wait for nothing.
class TQtFace : public TFaceDriver {
public:
    // Main is taken out of Windows, so Windows must be initialised first. The order of the two
    // members at the end of the class decides that, not the order written here.
    TQtFace() : Windows(std::make_unique<TEditorWindows>()), Main(Windows->MainForm.get()) {
        // Qt's own dialog is built of widgets, which AnswerOpenDialog needs to find the file
        // name's edit. A native dialog would have no such child.
        Main->OpenDialog()->setOption(QFileDialog::DontUseNativeDialog);
        Main->show();
        // qFail records the failure but does not leave the constructor, so the lines below still
        // run.
        if (!QTest::qWaitForWindowExposed(Main)) QTest::qFail("the main window was not shown", __FILE__, __LINE__);
        Main->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(Main));
    }

    // The step runs from the event loop, and the nested loop of a modal dialog counts too. A step
    // set before a blocking call can therefore answer the box which that call opens.
    void After(int milliseconds, std::function<void()> step) override {
        QTimer::singleShot(milliseconds, qApp, std::move(step));
    }
    // No time limit applies here: done is asked again between passes over the events, and some
    // event or delayed step has to make it true.
    void RunUntil(const std::function<bool()>& done) override {
        while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    }
    TEditorForm& Presenter() override { return Windows->Presenter; }

    // trigger() fires the action without opening its menu, so this leaves MenuOpen as it was.
    void Menu(TMenuItem item) override {
        switch (item) {
            case TMenuItem::Open: Main->OpenMenu->trigger(); break;
            case TMenuItem::About: Main->AboutMenu->trigger(); break;
            case TMenuItem::Exit: Main->ExitMenu->trigger(); break;
        }
    }
    void ChooseCar(int index) override {
        // setCurrentIndex does not emit activated, Qt's signal for a choice made by the user. It
        // is emitted by hand, after the list already shows the new index, as it would be for a
        // real choice.
        Main->CarNameBox->setCurrentIndex(index);
        emit Main->CarNameBox->activated(index);
    }
    void WheelOverCarList() override {
        const QPointF inside(20, 10);
        // An angle delta of -120 is one notch towards the user, which in a combo box means the
        // next item. The event goes straight to the list, whether or not it has the focus.
        QWheelEvent wheel(inside, Main->CarNameBox->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Main->CarNameBox, &wheel);
    }
    void Focus(const TMainControl& control) override {
        // The window of the control is the active one, as for a user's Tab.
        Main->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(Main));
        // The Tab reason matters: a QLineEdit that receives the focus this way selects its whole
        // text, which it does not do for other reasons such as a mouse click.
        Control(control)->setFocus(Qt::TabFocusReason);
    }
    // The selection makes the first typed character replace the old text. Code 8 in the keys
    // stands for Backspace, so 1, 2, code 8, 3 typed over "77" leaves "13" if the field accepts
    // the digits.
    void TypeOver(int field, const std::u32string& keys) override {
        QLineEdit* edit = Edit(field);
        edit->selectAll();
        for (const char32_t key : keys) {
            if (key == 8)
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString::fromUcs4(&key, 1));
        }
    }
    void EditCommand(int field, char letter) override {
        // Qt's letter keys have the codes of the ASCII capitals (Key_A is 0x41), so the letter has
        // to be a capital: 'V' gives Ctrl+V, 'v' would be another key.
        QTest::keyClick(Edit(field), static_cast<Qt::Key>(letter), Qt::ControlModifier);
    }
    void SetClipboard(const std::string& text) override { QApplication::clipboard()->setText(QString::fromStdString(text)); }
    void DropFiles(const std::vector<std::string>& paths) override {
        // The events keep a pointer to this object. sendEvent returns after the event was handled,
        // so a local one lives long enough for both.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data.setUrls(urls);
        const QPoint centre = Main->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main, &enter);
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main, &drop);
    }
    void ActivateMain() override {
        // The main window gets an activation event only if it was inactive before, so a second
        // window takes the activation first. It must live until the main window has it back.
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.show();
        other.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&other));
        Main->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(Main));
    }
    void Click(const TMainControl& control) override { QTest::mouseClick(Control(control), Qt::LeftButton); }
    void Key(TFaceKey key) override {
        const Qt::Key code = key == TFaceKey::Enter ? Qt::Key_Return : key == TFaceKey::Escape ? Qt::Key_Escape : Qt::Key_F10;
        // Keys go where the window system would send them: to an open popup first, then to the
        // modal window, then to the main window. Inside that window the widget with the focus gets
        // the key; without one the window itself does.
        QWidget* target = QApplication::activePopupWidget();
        if (target == nullptr) target = QApplication::activeModalWidget();
        if (target == nullptr) target = Main;
        if (QWidget* focus = target->focusWidget()) target = focus;
        QTest::keyClick(target, code);
    }
    void CloseBox(TFaceWindow window) override {
        // Nothing happens if the window is not there; for a message or question that means it is
        // not the active modal window.
        if (QWidget* widget = Window(window)) widget->close();
    }
    void AnswerOpenDialog(const std::optional<std::string>& path) override {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Without a file dialog on top the answer is dropped. No path means Cancel.
        if (dialog == nullptr) return;
        if (!path) {
            dialog->reject();
            return;
        }
        // "fileNameEdit" is the object name inside Qt's own file dialog. Return in that edit
        // accepts the dialog with the name just set.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QString::fromStdString(*path));
        QTest::keyClick(name, Qt::Key_Return);
    }
    void ChooseCopyCars(int source, int destination) override {
        Main->CopyForm->FromBox->setCurrentIndex(source);
        Main->CopyForm->ToBox->setCurrentIndex(destination);
    }
    void CopyDialogButton(bool copy) override {
        QTest::mouseClick(copy ? Main->CopyForm->CopyButton : Main->CopyForm->CancelButton, Qt::LeftButton);
    }
    void MoveWindow(TFaceWindow window, int left, int top) override {
        // As the window manager moves a window: through its native window.
        if (QWidget* widget = Window(window)) widget->windowHandle()->setFramePosition({left, top});
    }

    TFaceWindow Top() override {
        // A modal window hides the main one from this answer. A window shown without modality, as
        // the About box is, does not count here; Visible tells about that one.
        if (QWidget* modal = QApplication::activeModalWidget()) return Kind(modal);
        return Main->isVisible() ? TFaceWindow::Main : TFaceWindow::None;
    }
    std::string TopCaption() override {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr ? modal->windowTitle().toStdString() : std::string();
    }
    std::string TopText() override {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr ? box->text().toStdString() : std::string();
    }
    bool TopTextIsPlain() override {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->textFormat() == Qt::PlainText;
    }
    TFaceWindow TopOwner() override {
        QWidget* modal = QApplication::activeModalWidget();
        // The parent may be a control inside a window, so window() climbs to the top-level one
        // before it is classified.
        return modal != nullptr && modal->parentWidget() != nullptr ? Kind(modal->parentWidget()->window())
                                                                     : TFaceWindow::None;
    }
    // A window takes input while it is shown and no modal window outside it
    // blocks it, as Qt decides for the events of the window system.
    bool TakesInput(TFaceWindow window) override {
        QWidget* widget = Window(window);
        if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) return false;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == widget || !other->isVisible() || other->windowModality() == Qt::NonModal) continue;
            // A modal window does not block its own descendants. With an error box whose parent is
            // the copy dialog, the box takes input because the dialog is among its ancestors,
            // while the dialog and the main window are refused because of the box.
            bool inside = false;
            for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget())
                inside = inside || parent == other;
            if (!inside) return false;
        }
        return true;
    }
    bool Visible(TFaceWindow window) override {
        QWidget* widget = Window(window);
        return widget != nullptr && widget->isVisible();
    }
    std::vector<std::string> CarList() override { return Items(Main->CarNameBox); }
    int SelectedCar() override { return Main->CarNameBox->currentIndex(); }
    std::string FieldText(int field) override { return Edit(field)->text().toStdString(); }
    // The cast holds for the two flag fields alone; for a number below ValueFieldCount, Control
    // returns a line edit.
    bool Checked(int field) override { return static_cast<QCheckBox*>(Control({TControlKind::Field, field}))->isChecked(); }
    bool Enabled(const TMainControl& control) override { return Control(control)->isEnabled(); }
    std::optional<TMainControl> Focused() override {
        for (const TMainControl& control : MainTabOrder())
            if (Control(control) == Main->focusWidget()) return control;
        return std::nullopt;
    }
    // The cursor's position stands in for the scroll position, because a line edit scrolls to keep
    // its cursor in view.
    bool ShowsFromStart(int field) override { return Edit(field)->cursorPosition() == 0; }
    bool InputMethodOff(int field) override { return !Edit(field)->testAttribute(Qt::WA_InputMethodEnabled); }
    TRectPx Frame(TFaceWindow window) override {
        QWidget* widget = Window(window);
        return widget != nullptr ? Px(widget->frameGeometry()) : TRectPx{};
    }
    TRectPx WorkArea() override { return Px(Main->screen()->availableGeometry()); }
    std::vector<std::string> CopyLists(bool destination) override {
        return Items(destination ? Main->CopyForm->ToBox : Main->CopyForm->FromBox);
    }
    TCopyChoice CopySelection() override {
        return {Main->CopyForm->FromBox->currentIndex(), Main->CopyForm->ToBox->currentIndex()};
    }
    std::string Clipboard() override { return QApplication::clipboard()->text().toStdString(); }
    bool MenuOpen() override {
        // F10 may leave a title active in the bar before the menu itself is up, so either one
        // counts. The popup of a combo box is not a QMenu and does not count.
        return Main->menuBar()->activeAction() != nullptr || qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Lists each title followed directly by the items of its menu, one level deep, in the order of
    // the menu bar.
    std::vector<std::string> MenuTexts() override {
        std::vector<std::string> texts;
        for (const QAction* menu : Main->menuBar()->actions()) {
            texts.push_back(menu->text().toStdString());
            if (menu->menu() != nullptr)
                for (const QAction* item : menu->menu()->actions()) texts.push_back(item->text().toStdString());
        }
        return texts;
    }
    std::string OpenDialogName() override {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // value(0) gives an empty string for an empty list, where an index would be out of range.
        return dialog != nullptr ? dialog->selectedFiles().value(0).toStdString() : std::string();
    }

private:
    // The order matters: the program's own windows are known by identity, file dialogs by type,
    // and message boxes last. Among those the title "Confirm" makes a question whatever the icon;
    // then a critical icon makes an error and the rest are messages.
    TFaceWindow Kind(QWidget* widget) const {
        if (widget == Main) return TFaceWindow::Main;
        if (widget == Main->CopyForm) return TFaceWindow::Copy;
        if (widget == Main->AboutForm) return TFaceWindow::About;
        if (qobject_cast<QFileDialog*>(widget) != nullptr) return TFaceWindow::OpenDialog;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            if (box->windowTitle() == QStringLiteral("Confirm")) return TFaceWindow::Question;
            return box->icon() == QMessageBox::Critical ? TFaceWindow::Error : TFaceWindow::Message;
        }
        return TFaceWindow::None;
    }
    QWidget* Window(TFaceWindow window) const {
        switch (window) {
            case TFaceWindow::Main: return Main;
            case TFaceWindow::Copy: return Main->CopyForm;
            case TFaceWindow::About: return Main->AboutForm;
            case TFaceWindow::None: return nullptr;
            default: break;
        }
        // The boxes and the open dialog have no fixed pointer, so they are found as the active
        // modal window. One that lies under another modal window yields nullptr.
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && Kind(modal) == window ? modal : nullptr;
    }
    QLineEdit* Edit(int field) const { return Main->Edits[static_cast<std::size_t>(field)]; }
    QWidget* Control(const TMainControl& control) const {
        switch (control.Kind) {
            case TControlKind::CarList: return Main->CarNameBox;
            case TControlKind::SaveButton: return Main->SaveButton;
            case TControlKind::CopyButton: return Main->CopyButton;
            case TControlKind::Field: break;
        }
        // Field numbers run through the value fields first and then the flags, so a number from
        // ValueFieldCount on is a check box, and one that is not RWDField is taken as FWDField.
        if (control.Field < ValueFieldCount) return Edit(control.Field);
        return control.Field == RWDField ? Main->CheckBoxRWDonoff : Main->CheckBoxFWDonoff;
    }
    static std::vector<std::string> Items(const QComboBox* list) {
        std::vector<std::string> items;
        for (int index = 0; index < list->count(); ++index) items.push_back(list->itemText(index).toStdString());
        return items;
    }

    // Owns the main window and the presenter. Main below points into it and must stay declared
    // after it.
    std::unique_ptr<TEditorWindows> Windows;
    TMainForm* Main;
};

}  // namespace

// Runs each contract case twice, once per locale, with a new folder and a new set of windows for
// each run, so that no case sees what another one left behind.
class ContractTest : public QObject {
    Q_OBJECT

private slots:
    // The rows change the default locale of the whole process and the last one leaves Czech
    // behind.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // Every case in a locale of decimal points and in one of decimal commas.
    void Contract_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<char>("separator");
        const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
        for (std::size_t index = 0; index < ContractCases().size(); ++index) {
            const std::string& name = ContractCases()[index].Name;
            // The name goes in through "%s", so a percent sign in it is not read as a format. The
            // two rows of a case differ by their suffix.
            QTest::addRow("%s", name.c_str()) << static_cast<int>(index) << QLocale::c() << '.';
            QTest::addRow("%s in Czech", name.c_str()) << static_cast<int>(index) << czech << ',';
        }
    }

    void Contract() {
        QFETCH(int, index);
        QFETCH(QLocale, locale);
        QFETCH(char, separator);
        // The default locale has to be set before the windows are made, since the presenter's
        // decimal separator comes from it. The comparison after the construction confirms that it
        // was taken over.
        QLocale::setDefault(locale);
        // Declared before the face, so it is destroyed after it: the windows are gone before their
        // files are.
        TTempDir folder;
        const TContractFiles files = MakeContractFiles(folder.Path());
        TQtFace face;
        QCOMPARE(face.Presenter().DecimalSeparator(), separator);
        // A case returns its failures as a list, and the report joins them, so that one run shows
        // the whole list instead of its first entry.
        const std::vector<std::string> failures =
            RunContractCase(face, ContractCases()[static_cast<std::size_t>(index)], files);
        QString report;
        for (const std::string& failure : failures) report += QString::fromStdString(failure) + "\n";
        QVERIFY2(failures.empty(), qPrintable(report));
    }
};

OMBRELUX_UI_TEST_MAIN(ContractTest)
#include "ContractTest.moc"
