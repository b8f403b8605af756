#pragma once

// The texts of the editor's windows, UTF-8: the window's own texts are
// Czech, the hints of the value edits and of the car list, the open dialog's
// title and the messages English. The captions of the fields are
// FieldCaptions (data), which the command-line tool lists too; the editor's
// messages and question are in Messages (data).
//
// In a button caption "&&" shows one ampersand in either toolkit, and a
// single ampersand would mark an access key; no caption marks one.

#include <array>
#include <string>
#include <string_view>

#include "data/FieldCatalogue.h"
#include "form/EditorView.h"

namespace ombrelux {

// The caption of every message box and of the error display.
inline constexpr std::string_view ApplicationTitle = "Ombrelux";

// The backup question: its caption and buttons; "&" marks the access key.
struct TConfirmFormTexts {
    std::string_view Caption, YesButton, NoButton;
};

inline constexpr TConfirmFormTexts ConfirmFormTexts{"Confirm", "&Yes", "&No"};

struct TMainFormTexts {
    std::string_view Caption;
    std::string_view FileMenu, OpenMenu, ExitMenu;
    std::string_view HelpMenu, AboutMenu;
    std::string_view CarNameBoxHint;
    // What assistive technology names the car list, which has no caption:
    // Czech as the window, "car".
    std::string_view CarNameBoxName;
    std::string_view SaveButton, SaveButtonHint;
    std::string_view CopyButton, CopyButtonHint;
};

inline constexpr TMainFormTexts MainFormTexts{
    .Caption = "Ombrelux CZ",
    .FileMenu = "Soubor",
    .OpenMenu = "Otevřít",
    .ExitMenu = "Ukončit",
    .HelpMenu = "Pomoc",
    .AboutMenu = "Info",
    .CarNameBoxHint = "Click Here to Select A Car Record",
    .CarNameBoxName = "Auto",
    .SaveButton = "Ulož",
    .SaveButtonHint = "Klikněte zde pro uložení současné nahrávky",
    .CopyButton = "Kopíruj",
    .CopyButtonHint = "Klikněte zde pro zkopírování jedné nahrávky (záznamu) do další",
};

// A choice of the open dialog's file type list: the name shown and the
// pattern of the names it lists.
struct TFileFilter {
    std::string_view Name;
    std::string_view Pattern;
};

inline constexpr std::string_view OpenDialogTitle = "Open Zelvane Vehicle File";
// The first is chosen when the dialog opens.
inline constexpr std::array<TFileFilter, 2> OpenDialogFilters{{{"*.bin", "*.bin"}, {"*.bak", "*.bak"}}};

struct TCopyFormTexts {
    std::string_view Caption;
    std::string_view Label1, Label2;  // above FromBox ("from") and ToBox ("to")
    std::string_view CopyButton, CancelButton;
};

inline constexpr TCopyFormTexts CopyFormTexts{
    .Caption = "Zkopírovat hodnoty",
    .Label1 = "Z:",
    .Label2 = "Do:",
    .CopyButton = "Kopíruj && Ulož",
    .CancelButton = "Zrušit",
};

// The face a window belongs to: each names its own edition in the about box.
enum class TEdition { Qt, Windows };

struct TAboutFormTexts {
    std::string_view Caption;
    // StaticText1 to StaticText9, but StaticText7, which names the edition:
    // QtEdition or WindowsEdition.
    std::array<std::string_view, 9> StaticTexts;
    std::string_view QtEdition, WindowsEdition;

    constexpr std::string_view StaticText(int number, TEdition edition) const {
        if (number == 7) return edition == TEdition::Qt ? QtEdition : WindowsEdition;
        return StaticTexts[static_cast<std::size_t>(number - 1)];
    }
};

// The credit lines are our own.
inline constexpr TAboutFormTexts AboutFormTexts{
    "Info",
    {{
        "Ombrelux",
        "Written by the Ombrelux authors",
        "Special Thanks To:",
        "Our testers",
        "Everyone who shares car settings",
        "Version 0.0.0.9 cz",
        "",
        "Czech texts by the translators",
        "Czech edition for every player",
    }},
    "Qt edition by the Ombrelux authors",
    "For Windows by the Ombrelux authors",
};

// The window's own messages, English like the editor's.
// The question before values typed and not saved are replaced: "Discard the
// values typed for <list text>?".
std::string DiscardTypedQuestion(const std::string& listText);
// The car shown is no longer where the window found it in `fileName`.
std::string CarMovedMessage(const std::string& fileName, const std::string& listText);
// A file error with the system's reason: "<text>: <reason>", the text alone
// without a reason.
std::string FileErrorText(const std::string& text, const std::string& reason);

// What assistive technology says of a control: its name and its description.
struct TAccessibleText {
    std::string_view Name, Description;

    friend bool operator==(const TAccessibleText&, const TAccessibleText&) = default;
};

// A control of the main window: the car list by CarNameBoxName, a button and
// a field by its caption, each described by its hint (a value edit by the
// edit's own, English one).
TAccessibleText MainControlAccessible(TControlKind kind, int field = -1);

// The hints of the value edits and of their labels, in field order, and of
// the check boxes, in the order of FlagFields.
extern const std::array<std::string_view, ValueFieldCount> ValueEditHints;
extern const std::array<std::string_view, ValueFieldCount> ValueLabelHints;
extern const std::array<std::string_view, FlagFieldCount> FlagHints;

}  // namespace ombrelux
