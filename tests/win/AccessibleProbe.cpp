// What a screen reader in another process reads of the editor's main window
// through MSAA: for each control of the window titled "Ombrelux CZ", a line
// "<control id>\t<name>\t<description>" (UTF-8). Exit status 1 when there is
// no such window, 2 when COM cannot start.

#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    if (text == nullptr) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

BOOL CALLBACK Probe(HWND control, LPARAM) {
    IAccessible* object = nullptr;
    // __uuidof: MinGW's import library of oleacc gives IID_IAccessible as
    // the address of a function stub.
    if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, IID_PPV_ARGS(&object)))) return TRUE;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr, description = nullptr;
    if (object->get_accName(self, &name) != S_OK) name = nullptr;
    if (object->get_accDescription(self, &description) != S_OK) description = nullptr;
    std::printf("%d\t%s\t%s\n", GetDlgCtrlID(control), Utf8(name).c_str(), Utf8(description).c_str());
    SysFreeString(name);
    SysFreeString(description);
    object->Release();
    return TRUE;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    HWND window = FindWindowW(nullptr, L"Ombrelux CZ");
    if (window == nullptr) return 1;
    EnumChildWindows(window, &Probe, 0);
    CoUninitialize();
    return 0;
}
