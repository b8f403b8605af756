#pragma once

#include <windows.h>

namespace ombrelux {

// The forms' font at one DPI: the regular face for everything, its bold for
// the value labels, the check boxes and the about box's title. The face is
// "MS Sans Serif" as the window was drawn with, in its outline version
// "Microsoft Sans Serif" where Windows has it: the same design and widths, and
// the Czech letters on a system of any language, which the bitmap font has
// only on a Czech one. Without either, Tahoma, then the system's message font.
class TFormFont {
public:
    TFormFont() = default;
    TFormFont(const TFormFont&) = delete;
    TFormFont& operator=(const TFormFont&) = delete;
    ~TFormFont();

    // Makes both fonts again for `dpi`; the fonts made before are deleted.
    void Create(int dpi);

    HFONT Regular = nullptr;
    HFONT Bold = nullptr;

private:
    void Delete();
};

}  // namespace ombrelux
