#include "FormFont.h"

#include <cwchar>
#include <string>

namespace ombrelux {

namespace {

// Whether the system has `face` with the Czech letters: the font mapper
// gives a font of that name for it. Asking it is quicker than enumerating
// the fonts.
bool HasFace(const wchar_t* face, BYTE charSet) {
    LOGFONTW wanted{};
    wanted.lfHeight = -11;
    wanted.lfCharSet = charSet;
    std::wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&wanted);
    if (font == nullptr) return false;
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t chosen[LF_FACESIZE]{};
    GetTextFaceW(screen, LF_FACESIZE, chosen);
    const bool sameCharSet = GetTextCharset(screen) == charSet;
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return sameCharSet && _wcsicmp(chosen, face) == 0;
}

// The face, chosen once: the fonts the system has do not change while the
// program runs.
const std::wstring& FaceName() {
    static const std::wstring face = [] {
        for (const wchar_t* candidate : {L"Microsoft Sans Serif", L"MS Sans Serif", L"Tahoma"})
            if (HasFace(candidate, EASTEUROPE_CHARSET)) return std::wstring(candidate);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            return std::wstring(metrics.lfMessageFont.lfFaceName);
        return std::wstring(L"MS Shell Dlg");
    }();
    return face;
}

HFONT MakeFont(int dpi, int weight) {
    LOGFONTW font{};
    // Height -11 at 96 dpi: a character height of 11 pixels (8 point).
    font.lfHeight = -MulDiv(11, dpi, 96);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    std::wcsncpy(font.lfFaceName, FaceName().c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

}  // namespace

TFormFont::~TFormFont() { Delete(); }

void TFormFont::Create(int dpi) {
    Delete();
    Regular = MakeFont(dpi, FW_NORMAL);
    Bold = MakeFont(dpi, FW_BOLD);
}

void TFormFont::Delete() {
    if (Regular != nullptr) DeleteObject(Regular);
    if (Bold != nullptr) DeleteObject(Bold);
    Regular = Bold = nullptr;
}

}  // namespace ombrelux
