#pragma once

// Every text of the editor's windows, UTF-8: the window's own texts are
// Czech, the hints of the value edits and of the car list, the open dialog's
// title and the messages English. The captions of the fields are
// FieldCaptions (data), which the command-line tool lists too; the editor's
// messages and question are in Messages (data).
//
// In a button caption "&&" shows one ampersand in either toolkit, and a
// single ampersand would mark an access key; no caption marks one.

#include <array>
#include <string_view>

#include "data/FieldCatalogue.h"

namespace ombrelux {

// The caption of every message box and of the error display.
inline constexpr std::string_view ApplicationTitle = "Ombrelux";
// The caption of the backup question.
inline constexpr std::string_view ConfirmCaption = "Confirm";

struct TMainFormTexts {
    std::string_view Caption;
    std::string_view FileMenu, OpenMenu, ExitMenu;
    std::string_view HelpMenu, AboutMenu;
    std::string_view CarNameBoxHint;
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

struct TAboutFormTexts {
    std::string_view Caption;
    std::array<std::string_view, 9> StaticTexts;  // StaticText1 to StaticText9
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
        "Qt edition by the Ombrelux authors",
        "Czech texts by the translators",
        "Czech edition for every player",
    }},
};

// The hints of the value edits and of their labels, in field order, and of
// the check boxes, in the order of FlagFields.
extern const std::array<std::string_view, ValueFieldCount> ValueEditHints;
extern const std::array<std::string_view, ValueFieldCount> ValueLabelHints;
extern const std::array<std::string_view, FlagFieldCount> FlagHints;

}  // namespace ombrelux
