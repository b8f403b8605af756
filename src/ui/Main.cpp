#include "ui/Main.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <vector>

#include "data/FieldCaptions.h"
#include "form/EditorForm.h"
#include "form/FieldLayout.h"
#include "form/FormLayout.h"
#include "form/FormPlacement.h"
#include "form/FormTexts.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Copy.h"
#include "ui/FormFont.h"

namespace ombrelux {

namespace {

// A chosen file's name as the core takes it: UTF-8 on Windows, whose wide
// file calls the core makes; on other systems the bytes of the name on the
// disk (QFile::encodeName).
std::string FileNameText(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString FileNameOf(const std::string& name) {
#ifdef Q_OS_WIN
    return QString::fromStdString(name);
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}

// Keys that type no character of their own (Tab, Delete, the arrows, Enter,
// function keys) carry the special Qt key codes from Key_Escape up; they
// keep their usual meaning and never reach the typing rule. Nor does a key
// held with Ctrl alone or with Ctrl and Shift, whatever its text (the control
// character of Ctrl+V on most systems, the letter on some): a QLineEdit takes
// it as a command (select all, copy, paste, cut, undo) and types nothing,
// unless its text starts with a format character (a joiner, a direction
// mark), which it types. With Alt as well, as AltGr, it types. Any other key
// with a text types it.
bool TypesCharacters(const QKeyEvent& key) {
    const bool special = key.key() >= Qt::Key_Escape && key.key() < Qt::Key_unknown;
    if (special || key.text().isEmpty()) return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const bool command = modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    return !command || key.text().front().category() == QChar::Other_Format;
}

// A check box with its caption on the left, starting at the control's left
// edge so that it lines up with the labels above it, and the box at the
// right edge. Any click on the control toggles it.
class TCaptionLeftCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
        const int boxHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
        const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);

        QStyleOptionButton box = option;
        box.rect = QRect(width() - boxWidth, (height() - boxHeight) / 2, boxWidth, boxHeight);
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

        QStyleOptionButton caption = option;
        caption.rect = QRect(0, 0, std::max(0, box.rect.left() - spacing), height());
        painter.drawControl(QStyle::CE_CheckBoxLabel, caption);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = style()->itemTextRect(fontMetrics(), caption.rect, Qt::AlignLeft | Qt::AlignVCenter,
                                               isEnabled(), text());
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
};

}  // namespace

char LocaleDecimalSeparator() { return EditorDecimalSeparator(QLocale().decimalPoint().toStdString()); }

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(Text(MainFormTexts.Caption));
    // A tool window of fixed size: a small title bar whose only button is the close box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt lets only plain windows end the program when they close; this one must.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFont(FormFont());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(MainFormLayout.Client.Width, MainFormLayout.Client.Height);
    setCentralWidget(client);

    CreateMenu();
    CreateControls();
    setAcceptDrops(true);
    // The window starts without a file: nothing but the menu takes input.
    EnableEditing(false);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* desktop = screen()) CentreWindowOn(this, desktop->availableGeometry());
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateMenu() {
    FileMenu = menuBar()->addMenu(Text(MainFormTexts.FileMenu));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    OpenMenu = FileMenu->addAction(Text(MainFormTexts.OpenMenu));
    OpenMenu->setObjectName(QStringLiteral("OpenMenu"));
    ExitMenu = FileMenu->addAction(Text(MainFormTexts.ExitMenu));
    ExitMenu->setObjectName(QStringLiteral("ExitMenu"));
    HelpMenu = menuBar()->addMenu(Text(MainFormTexts.HelpMenu));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    AboutMenu = HelpMenu->addAction(Text(MainFormTexts.AboutMenu));
    AboutMenu->setObjectName(QStringLiteral("AboutMenu"));

    connect(OpenMenu, &QAction::triggered, this, Guarded([this] { OpenMenuClick(); }));
    connect(ExitMenu, &QAction::triggered, this, Guarded([this] { ExitMenuClick(); }));
    connect(AboutMenu, &QAction::triggered, this, Guarded([this] { AboutMenuClick(); }));
    // F10 opens the menu, as in the Windows window.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(FileMenu->menuAction()); });
}

void TMainForm::CreateControls() {
    ToolBar = new QWidget(centralWidget());
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setGeometry(Place(MainFormLayout.ToolBar));
    GroupBox1 = new QGroupBox(centralWidget());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(Place(MainFormLayout.GroupBox1));
    // Made in the form's tab order, which is the order of Qt's focus chain.
    for (const TMainControl& control : MainTabOrder()) {
        QWidget* widget = CreateControl(control);
        const TAccessibleText accessible = MainControlAccessible(control.Kind, control.Field);
        widget->setAccessibleName(Text(accessible.Name));
        // The hint, which Qt also gives assistive technology as the description.
        widget->setToolTip(Text(accessible.Description));
    }
    // On Linux Qt names a list by its current item and tells its name only
    // through the label whose buddy it is: the car list's is never shown.
    auto* carListName = new QLabel(CarNameBox->accessibleName(), ToolBar);
    carListName->setBuddy(CarNameBox);
    carListName->hide();
}

QWidget* TMainForm::CreateControl(const TMainControl& control) {
    const auto button = [this](const char* name, std::string_view caption, const TRectPx& place) {
        auto* made = new QPushButton(Text(caption), ToolBar);
        made->setObjectName(QString::fromLatin1(name));
        made->setGeometry(Place(place));
        return made;
    };
    switch (control.Kind) {
        case TControlKind::CarList:
            CarNameBox = new QComboBox(ToolBar);
            CarNameBox->setObjectName(QStringLiteral("CarNameBox"));
            CarNameBox->setGeometry(Place(MainFormLayout.CarNameBox));
            CarNameBox->setEditable(false);
            // The wheel picks a car only in the list that has the focus: a notch
            // over it while typing elsewhere would drop the typed values.
            CarNameBox->setFocusPolicy(Qt::StrongFocus);
            CarNameBox->installEventFilter(this);
            // activated comes from the user only (mouse, arrow keys, wheel,
            // typing), never from setCurrentIndex, so a load shows its first car once.
            connect(CarNameBox, &QComboBox::activated, this, Guarded([this] { CarNameBoxClick(); }));
            return CarNameBox;
        case TControlKind::SaveButton:
            SaveButton = button("SaveButton", MainFormTexts.SaveButton, MainFormLayout.SaveButton);
            connect(SaveButton, &QPushButton::clicked, this, Guarded([this] { SaveButtonClick(); }));
            return SaveButton;
        case TControlKind::CopyButton:
            CopyButton = button("CopyButton", MainFormTexts.CopyButton, MainFormLayout.CopyButton);
            connect(CopyButton, &QPushButton::clicked, this, Guarded([this] { CopyButtonClick(); }));
            return CopyButton;
        case TControlKind::Field: break;
    }
    const int field = control.Field;
    if (field >= ValueFieldCount) {
        const TFlagFieldLayout& flag = FlagFieldLayouts[static_cast<std::size_t>(field - ValueFieldCount)];
        auto* box = new TCaptionLeftCheckBox(Text(FieldCaption(field)), GroupBox1);
        box->setObjectName(Text(flag.CheckBoxName));
        box->setFont(BoldFormFont());
        box->setGeometry(Place(flag.Place));
        return (field == RWDField ? CheckBoxRWDonoff : CheckBoxFWDonoff) = box;
    }
    const TValueFieldLayout& row = ValueFieldLayouts[static_cast<std::size_t>(field)];
    auto* edit = new QLineEdit(GroupBox1);
    edit->setObjectName(Text(row.EditName));
    edit->setGeometry(Place(row.Edit));
    edit->setMaxLength(row.MaxLength);
    edit->installEventFilter(this);
    // Text composed by an input method would arrive without key events and
    // pass the typing rule by; these edits take plain keys only.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edits[static_cast<std::size_t>(field)] = edit;

    auto* label = new QLabel(Text(FieldCaption(field)), GroupBox1);
    label->setObjectName(Text(row.LabelName));
    label->setFont(BoldFormFont());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setToolTip(Text(ValueLabelHints[static_cast<std::size_t>(field)]));
    label->setBuddy(edit);
    QRect place = Place(row.Label);
    place.setWidth(CaptionWidth(row.Label, label->sizeHint().width(), ValueCaptionLimit(field)));
    label->setGeometry(place);
    Labels[static_cast<std::size_t>(field)] = label;
    return edit;
}

QFileDialog* TMainForm::OpenDialog() {
    if (Open != nullptr) return Open;
    Open = new QFileDialog(this, Text(OpenDialogTitle));
    Open->setObjectName(QStringLiteral("OpenDialog"));
    Open->setAcceptMode(QFileDialog::AcceptOpen);
    // Any name may be typed; a file that does not exist is reported by the load.
    Open->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const TFileFilter& filter : OpenDialogFilters)
        filters << QStringLiteral("%1 (%2)").arg(Text(filter.Name), Text(filter.Pattern));
    Open->setNameFilters(filters);
    Open->setOption(QFileDialog::HideNameFilterDetails);
    return Open;
}

QWidget* TMainForm::Control(const TMainControl& control) const {
    switch (control.Kind) {
        case TControlKind::CarList: return CarNameBox;
        case TControlKind::SaveButton: return SaveButton;
        case TControlKind::CopyButton: return CopyButton;
        case TControlKind::Field: break;
    }
    if (control.Field < ValueFieldCount) return Edits[static_cast<std::size_t>(control.Field)];
    return CheckBox(control.Field);
}

QCheckBox* TMainForm::CheckBox(int field) const { return field == RWDField ? CheckBoxRWDonoff : CheckBoxFWDonoff; }

void TMainForm::OpenMenuClick() { Presenter->OpenMenuClick(); }

void TMainForm::ExitMenuClick() { Presenter->ExitMenuClick(); }

void TMainForm::AboutMenuClick() { Presenter->AboutMenuClick(); }

void TMainForm::CarNameBoxClick() { Presenter->CarNameBoxClick(CarNameBox->currentIndex()); }

void TMainForm::SaveButtonClick() { Presenter->SaveButtonClick(); }

void TMainForm::CopyButtonClick() { Presenter->CopyButtonClick(); }

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CarNameBox && event->type() == QEvent::Wheel && !CarNameBox->hasFocus()) return true;
    const auto edit = std::find(Edits.begin(), Edits.end(), watched);
    // An edit that is left shows its text from the first character again, as
    // a shown value does (SetFieldText): Tab into it selects the text and
    // scrolls to its end. Focus taken by its own context menu keeps the
    // selection that Copy and Cut act on.
    if (edit != Edits.end() && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        (*edit)->setCursorPosition(0);
    if (event->type() == QEvent::KeyPress && edit != Edits.end() && Presenter != nullptr) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (TypesCharacters(key)) {
            for (const char32_t character : key.text().toUcs4())
                if (!Presenter->EditKeyPress(character)) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::SetCarList(const std::vector<std::string>& texts) {
    QStringList entries;
    for (const std::string& text : texts) entries.push_back(QString::fromStdString(text));
    CarNameBox->clear();
    CarNameBox->addItems(entries);
    CarNameBox->setCurrentIndex(-1);
}

void TMainForm::SelectCar(int index) { CarNameBox->setCurrentIndex(index); }

void TMainForm::SetFieldText(int field, const std::string& text, int maxLength) {
    QLineEdit* edit = Edits[static_cast<std::size_t>(field)];
    // QLineEdit cuts a text to its maximum length: the limit comes first.
    edit->setMaxLength(maxLength);
    edit->setText(QString::fromStdString(text));
    // A text wider than the edit is read from its start, not its end.
    edit->setCursorPosition(0);
}

std::string TMainForm::FieldText(int field) const { return Edits[static_cast<std::size_t>(field)]->text().toStdString(); }

void TMainForm::SetChecked(int field, bool checked) { CheckBox(field)->setChecked(checked); }

bool TMainForm::Checked(int field) const { return CheckBox(field)->isChecked(); }

void TMainForm::EnableEditing(bool enabled) {
    for (const TMainControl& control : MainTabOrder()) Control(control)->setEnabled(enabled);
}

void TMainForm::FocusControl(const TMainControl& control) { Control(control)->setFocus(Qt::OtherFocusReason); }

namespace {

// The local files of a drop, in its order.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr) return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) paths.push_back(FileNameText(url.toLocalFile()));
    }
    return paths;
}

}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedFiles(event->mimeData());
    if (paths.empty() || Presenter == nullptr) return;
    event->acceptProposedAction();
    Presenter->FilesDropped(paths);
}

std::optional<std::string> TMainForm::AskFileName(const std::string& offered) {
    const std::optional<QString> path = ExecuteOpenDialog(FileNameOf(offered));
    if (!path) return std::nullopt;
    return FileNameText(*path);
}

std::optional<TCopyChoice> TMainForm::AskCopyCars(const std::vector<std::string>& cars, const TCopyChoice& start,
                                                  const TCopyChoiceCheck& check) {
    if (CopyForm == nullptr) return std::nullopt;
    CopyForm->CarNames.clear();
    for (const std::string& car : cars) CopyForm->CarNames.push_back(QString::fromStdString(car));
    CopyForm->Start = start;
    CopyForm->Check = check;
    CopyForm->exec();
    CopyForm->Check = nullptr;
    if (!CopyForm->CopyConfirmed) return std::nullopt;
    return CopyForm->Choice();
}

QWidget* TMainForm::Owner(TFormWindow owner) {
    if (owner == TFormWindow::Copy && CopyForm != nullptr) return CopyForm;
    return this;
}

void TMainForm::ShowMessage(TFormWindow owner, const std::string& text) {
    ShowMessageBox(QMessageBox::NoIcon, ApplicationTitle, QString::fromStdString(text), Owner(owner));
}

void TMainForm::ShowError(TFormWindow owner, const std::string& text) {
    ShowErrorDisplay(QString::fromStdString(text), Owner(owner));
}

bool TMainForm::AskYesNo(TFormWindow owner, const std::string& question) {
    return ShowMessageBox(QMessageBox::Question, ConfirmFormTexts.Caption, QString::fromStdString(question),
                          Owner(owner)) == QMessageBox::Yes;
}

void TMainForm::ShowAbout() {
    if (AboutForm == nullptr) return;
    AboutForm->show();
    AboutForm->raise();
    AboutForm->activateWindow();
}

void TMainForm::Close() { close(); }

void TMainForm::WatchFile(const std::string& path) {
    if (Watcher == nullptr) {
        Watcher = new QFileSystemWatcher(this);
        connect(Watcher, &QFileSystemWatcher::fileChanged, this, Guarded([this] { WatchedFileEvent(); }));
        connect(Watcher, &QFileSystemWatcher::directoryChanged, this, Guarded([this] { WatchedFileEvent(); }));
    }
    const QStringList watched = Watcher->files() + Watcher->directories();
    if (!watched.isEmpty()) Watcher->removePaths(watched);
    WatchedFile = path.empty() ? QString() : FileNameOf(path);
    if (WatchedFile.isEmpty()) return;
    // A file renamed over this one is not the file watched: its folder tells
    // of the rename.
    Watcher->addPath(QFileInfo(WatchedFile).absolutePath());
    Watcher->addPath(WatchedFile);
}

void TMainForm::WatchedFileEvent() {
    if (WatchedFile.isEmpty() || Presenter == nullptr) return;
    // The watch follows the file that bears the name now, which a rename or
    // a new file in its place has replaced.
    Watcher->removePath(WatchedFile);
    if (QFileInfo::exists(WatchedFile)) Watcher->addPath(WatchedFile);
    Presenter->FileChanged();
}

void TMainForm::ShowWaiting(bool waiting) {
    if (waiting != WaitCursor) {
        if (waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        WaitCursor = waiting;
    }
    if (waiting) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Presenter != nullptr)
        Presenter->WindowActivated();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Presenter != nullptr && !Presenter->CloseRequested()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

std::optional<QString> TMainForm::ExecuteOpenDialog(const QString& offered) {
    if (!offered.isEmpty()) OpenDialog()->selectFile(offered);
    const int result = OpenDialog()->exec();
    // The completion list of the file name is a window of its own: a Return
    // that accepts the dialog while the list is open leaves it on the screen.
    for (const QCompleter* completer : OpenDialog()->findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup()) list->hide();
    if (result != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = OpenDialog()->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front();
}

}  // namespace ombrelux
