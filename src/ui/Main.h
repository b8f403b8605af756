#pragma once

#include <QMainWindow>
#include <QString>

#include <array>
#include <optional>
#include <string>

#include "data/FieldCatalogue.h"
#include "edit/Editor.h"
#include "edit/UserDialogs.h"
#include "edit/ValueText.h"
#include "ui/OnDemand.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ombrelux {

// The editor's one working window: the menu, the tool bar with the car list
// and the Save and Copy buttons, and the value group box with the 24 value
// edits, their labels and the 2 drive-flag check boxes. It owns the editor
// and is the editor's way to the user: plain messages and the backup
// question are message boxes over this window.
class TMainForm : public QMainWindow, public TUserDialogs {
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
    TOnDemand<QFileDialog> OpenDialog;

    TEditor Editor;

    // Event handlers.
    void OpenMenuClick();
    void ExitMenuClick();
    void AboutMenuClick();
    void CarNameBoxClick();
    void SaveButtonClick();
    void CopyButtonClick();
    // Key filters of the value edits: true when the typed character is
    // accepted, false when the edit must ignore it. Integer edits are bound
    // to the first, decimal edits to the second.
    bool EditNumberKeyPress(char32_t key) const;
    bool EditDecimalKeyPress(char32_t key) const;

    // Operations; each hands the form's contents to the editor.
    void LoadFile(const std::string& path);
    void ShowRecord(int index);
    int RecordChanged(int index) const;
    void EnableEditing();
    // Disables what EnableEditing enables and clears the edits and check
    // boxes: the state of a window that holds no records.
    void DisableEditing();

    // The 24 edit texts (UTF-8) and the 2 check states.
    TFormContents FormContents() const;
    void SetFormContents(const TFormContents& contents);

    // TUserDialogs: a plain message captioned "Ombrelux", and the backup
    // question captioned "Confirm" with Yes (Enter) and No (Escape).
    void ShowMessage(TMessageKind kind, const std::string& text) override;
    bool AskYesNo(const std::string& question) override;

protected:
    // Shows the open dialog; the chosen path, or nothing when it was cancelled.
    virtual std::optional<QString> ExecuteOpenDialog();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenu();
    void CreateToolBar();
    void CreateValueGroup();
    void CreateOpenDialog();
    void SetTabOrder();
    // Fills the car list from the editor's records and shows the first car,
    // or disables editing when no records are held.
    void ShowLoadedRecords();
    void SetEditText(int field, const QString& text);
    void SetEditingEnabled(bool enabled);
    // The one input rule of every value edit: integer and decimal values take
    // the same characters; a value's class tells only how it is shown.
    bool ValueKeyAccepted(char32_t key) const;

    QString LastChosenFile;
};

// The main window, created first at start-up.
extern TMainForm* MainForm;

// The decimal separator of the user's locale as the editor's number texts
// use it: a single ASCII character, else the full stop.
char LocaleDecimalSeparator();

}  // namespace ombrelux
