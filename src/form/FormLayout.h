#pragma once

// The places and sizes of the editor's three windows, in pixels at 96 dots
// per inch; a face scales them to its screen. The value edits, their labels
// and the check boxes are in FieldLayout.

#include <array>

namespace ombrelux {

struct TRectPx {
    int Left, Top, Width, Height;

    friend bool operator==(const TRectPx&, const TRectPx&) = default;
};

struct TSizePx {
    int Width, Height;

    friend bool operator==(const TSizePx&, const TSizePx&) = default;
};

// The main window: a fixed client area under the menu bar holding the tool
// bar (the car list and the two buttons) and the value group box.
struct TMainFormLayout {
    TSizePx Client;
    TRectPx ToolBar;  // in the client area
    TRectPx CarNameBox, SaveButton, CopyButton;  // in the tool bar
    TRectPx GroupBox1;  // in the client area
};

inline constexpr TMainFormLayout MainFormLayout{
    .Client = {490, 363},
    .ToolBar = {0, 0, 490, 25},
    .CarNameBox = {0, 2, 200, 21},
    .SaveButton = {200, 2, 75, 22},
    .CopyButton = {275, 2, 75, 22},
    .GroupBox1 = {0, 25, 490, 338},
};

// The copy dialog: places in its client area. The labels may grow to the
// width of their caption.
struct TCopyFormLayout {
    TSizePx Client;
    TRectPx Label1, Label2, FromBox, ToBox, CopyButton, CancelButton;
};

inline constexpr TCopyFormLayout CopyFormLayout{
    .Client = {218, 130},
    .Label1 = {8, 8, 32, 13},
    .Label2 = {8, 48, 20, 13},
    .FromBox = {8, 24, 200, 21},
    .ToBox = {8, 64, 200, 21},
    .CopyButton = {27, 96, 75, 25},
    .CancelButton = {115, 96, 75, 25},
};

// One of the about box's nine static texts, StaticText<Number>; its text is
// AboutFormTexts.StaticText(Number, edition). An automatically sized text
// takes the size of its text, Place giving only its corner (AboutTextPlace).
struct TAboutTextLayout {
    int Number;
    TRectPx Place;
    bool AutoSize;
    bool Bold;
};

struct TAboutFormLayout {
    TSizePx Client;
    std::array<TAboutTextLayout, 9> StaticTexts;  // top to bottom
};

inline constexpr TAboutFormLayout AboutFormLayout{
    {215, 187},
    {{
        {1, {42, 8, 131, 17}, false, true},
        {6, {64, 24, 81, 17}, true, false},
        {2, {16, 48, 193, 17}, false, false},
        {3, {16, 64, 97, 17}, true, false},
        {4, {24, 80, 26, 17}, true, false},
        {5, {24, 96, 153, 17}, true, false},
        {7, {24, 120, 153, 17}, true, false},
        {8, {24, 140, 153, 17}, true, false},
        {9, {24, 160, 153, 17}, true, false},
    }},
};

}  // namespace ombrelux
