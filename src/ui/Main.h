#pragma once

#include <QMainWindow>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/FieldCatalogue.h"
#include "form/EditorView.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ombrelux {

class TAboutForm;
class TCopyForm;
class TEditorForm;

// The editor's one working window: the menu, the tool bar with the car list
// and the Save and Copy buttons, and the value group box with the 24 value
// edits, their labels and the 2 drive-flag check boxes. It is the Qt face of
// the editor (TEditorView): its handlers hand every event to the presenter,
// which owns the editor and decides what the window shows.
class TMainForm : public QMainWindow, public TEditorView {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMenu* FileMenu;
    QAction* OpenMenu;
    QAction* ExitMenu;
    QMenu* HelpMenu;
    QAction* AboutMenu;
    QWidget* ToolBar;
    QComboBox* CarNameBox;
    QPushButton* SaveButton;
    QPushButton* CopyButton;
    QGroupBox* GroupBox1;
    // By field order (ValueFields, ValueFieldLayouts).
    std::array<QLabel*, ValueFieldCount> Labels;
    std::array<QLineEdit*, ValueFieldCount> Edits;
    QCheckBox* CheckBoxRWDonoff;
    QCheckBox* CheckBoxFWDonoff;
    // Made at its first use: a file dialog reads its settings, lists a folder
    // and loads its icons when it is made, which would delay the start.
    QFileDialog* OpenDialog();

    // Set by start-up (TEditorWindows), which owns them; the dialogs are
    // children of this window.
    TEditorForm* Presenter = nullptr;
    TAboutForm* AboutForm = nullptr;
    TCopyForm* CopyForm = nullptr;

    // Event handlers.
    void OpenMenuClick();
    void ExitMenuClick();
    void AboutMenuClick();
    void CarNameBoxClick();
    void SaveButtonClick();
    void CopyButtonClick();

    // TEditorView.
    void SetCarList(const std::vector<std::string>& texts) override;
    void SelectCar(int index) override;
    void SetFieldText(int field, const std::string& text, int maxLength) override;
    std::string FieldText(int field) const override;
    void SetChecked(int field, bool checked) override;
    bool Checked(int field) const override;
    void EnableEditing(bool enabled) override;
    void FocusControl(const TMainControl& control) override;
    std::optional<std::string> AskFileName(const std::string& offered) override;
    std::optional<TCopyChoice> AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice& start,
                                           const TCopyChoiceCheck& check) override;
    // A plain message captioned "Ombrelux".
    void ShowMessage(TFormWindow owner, const std::string& text) override;
    // The application's error display.
    void ShowError(TFormWindow owner, const std::string& text) override;
    // Captioned "Confirm", with Yes (Enter) and No (Escape).
    bool AskYesNo(TFormWindow owner, const std::string& question) override;
    void ShowAbout() override;
    void Close() override;
    void WatchFile(const std::string& path) override;
    // The wait cursor over the whole application, and a repaint that leaves
    // the user's input queued.
    void ShowWaiting(bool waiting) override;

protected:
    // Shows the open dialog offering `offered`; the chosen path, or nothing
    // when it was cancelled.
    virtual std::optional<QString> ExecuteOpenDialog(const QString& offered);
    // The window that stands for `owner`.
    QWidget* Owner(TFormWindow owner);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dragged from a file manager: taken when they are local files.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The window becoming the active one is reported to the presenter.
    void changeEvent(QEvent* event) override;
    // Every close of the window (its close box, Exit, the session ending)
    // goes to the presenter, which may keep it open.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenu();
    // The tool bar, the group box and the controls in them, with their names
    // and hints.
    void CreateControls();
    QWidget* CreateControl(const TMainControl& control);
    QCheckBox* CheckBox(int field) const;
    QWidget* Control(const TMainControl& control) const;

    // A change of the watched file or its folder.
    void WatchedFileEvent();

    QFileDialog* Open = nullptr;
    QFileSystemWatcher* Watcher = nullptr;
    QString WatchedFile;
    bool WaitCursor = false;
};

// The decimal separator of the user's locale as the editor's number texts
// use it: a single ASCII character, else the full stop.
char LocaleDecimalSeparator();

}  // namespace ombrelux
