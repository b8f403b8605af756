#include "DialogWindow.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

namespace ombrelux {

namespace {

bool Self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The calls of COM and of the accessibility library, loaded when a screen
// reader first asks, so that a start without one pays nothing for them.
struct TOle {
    decltype(&CoInitializeEx) Initialize;
    decltype(&CreateStdAccessibleObject) Standard;
    decltype(&LresultFromObject) Result;
    decltype(&SysAllocString) String;
};

template <typename Function>
Function Call(const wchar_t* library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(library), name)));
}

const TOle* Ole() {
    static const TOle ole = [] {
        const TOle calls{Call<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx"),
                         Call<decltype(&CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject"),
                         Call<decltype(&LresultFromObject)>(L"oleacc.dll", "LresultFromObject"),
                         Call<decltype(&SysAllocString)>(L"oleaut32.dll", "SysAllocString")};
        // The object is handed over through COM, on this thread.
        if (calls.Initialize != nullptr) calls.Initialize(nullptr, COINIT_APARTMENTTHREADED);
        return calls;
    }();
    return ole.Initialize && ole.Standard && ole.Result && ole.String ? &ole : nullptr;
}

// The window's standard object but for the name, description and role of the window itself. Windows' standard
// object gives a check box its role and checked state, Wine's gives every control the role "client" and no checked
// state: the check box's state is read here, the same on both.
class TAccessible final : public IAccessible {
public:
    TAccessible(HWND window, std::string_view name, std::string_view description, long role)
        : Window(window), Name(Wide(name)), Description(Wide(description)), Role(role) {}
    // The answer to WM_GETOBJECT for the client area; 0 leaves it to the system.
    LRESULT Answer(WPARAM wParam) {
        const TOle* ole = Ole();
        if (ole == nullptr || (S == nullptr && FAILED(ole->Standard(Window, OBJID_CLIENT, IID_PPV_ARGS(&S))))) return 0;
        return ole->Result(__uuidof(IAccessible), wParam, this);
    }
    // __uuidof: MinGW's import library of oleacc gives IID_IAccessible as the address of a function stub.
    STDMETHODIMP QueryInterface(REFIID id, void** object) override {
        *object = id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible) ? this : nullptr;
        return *object != nullptr ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++References; }
    STDMETHODIMP_(ULONG) Release() override {
        if (--References > 0) return References;
        if (S != nullptr) S->Release();
        delete this;
        return 0;
    }
    // No late binding: screen readers call the methods of IAccessible.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_accName(VARIANT c, BSTR* name) override { return Text(Name, c, name, &IAccessible::get_accName); }
    STDMETHODIMP get_accDescription(VARIANT c, BSTR* t) override { return Text(Description, c, t, &IAccessible::get_accDescription); }
    STDMETHODIMP get_accRole(VARIANT c, VARIANT* role) override {
        if (!Self(c) || Role == 0) return S->get_accRole(c, role);
        role->vt = VT_I4;
        role->lVal = Role;
        return S_OK;
    }
    STDMETHODIMP get_accState(VARIANT c, VARIANT* state) override {
        const HRESULT result = S->get_accState(c, state);
        if (result == S_OK && Self(c) && Role == ROLE_SYSTEM_CHECKBUTTON &&
            SendMessageW(Window, BM_GETCHECK, 0, 0) == BST_CHECKED)
            state->lVal |= STATE_SYSTEM_CHECKED;
        return result;
    }
    STDMETHODIMP get_accParent(IDispatch** parent) override { return S->get_accParent(parent); }
    STDMETHODIMP get_accChildCount(LONG* count) override { return S->get_accChildCount(count); }
    STDMETHODIMP get_accChild(VARIANT c, IDispatch** child) override { return S->get_accChild(c, child); }
    STDMETHODIMP get_accValue(VARIANT c, BSTR* value) override { return S->get_accValue(c, value); }
    STDMETHODIMP get_accHelp(VARIANT c, BSTR* help) override { return S->get_accHelp(c, help); }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT c, LONG* id) override { return S->get_accHelpTopic(file, c, id); }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT c, BSTR* keys) override { return S->get_accKeyboardShortcut(c, keys); }
    STDMETHODIMP get_accFocus(VARIANT* c) override { return S->get_accFocus(c); }
    STDMETHODIMP get_accSelection(VARIANT* c) override { return S->get_accSelection(c); }
    STDMETHODIMP get_accDefaultAction(VARIANT c, BSTR* action) override { return S->get_accDefaultAction(c, action); }
    STDMETHODIMP accSelect(LONG how, VARIANT c) override { return S->accSelect(how, c); }
    STDMETHODIMP accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override { return S->accLocation(x, y, w, h, c); }
    STDMETHODIMP accNavigate(LONG way, VARIANT c, VARIANT* end) override { return S->accNavigate(way, c, end); }
    STDMETHODIMP accHitTest(LONG x, LONG y, VARIANT* c) override { return S->accHitTest(x, y, c); }
    STDMETHODIMP accDoDefaultAction(VARIANT c) override { return S->accDoDefaultAction(c); }
    STDMETHODIMP put_accName(VARIANT c, BSTR name) override { return S->put_accName(c, name); }
    STDMETHODIMP put_accValue(VARIANT c, BSTR value) override { return S->put_accValue(c, value); }

private:
    HRESULT Text(const std::wstring& own, VARIANT c, BSTR* text, decltype(&IAccessible::get_accName) standard) {
        if (!Self(c) || own.empty()) return (S->*standard)(c, text);
        return (*text = Ole()->String(own.c_str())) != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    ULONG References = 1;
    HWND Window;
    std::wstring Name, Description;
    long Role;
    IAccessible* S = nullptr;  // the standard object, made when first asked for
};

LRESULT CALLBACK AccessibleProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) {
    auto* accessible = reinterpret_cast<TAccessible*>(data);
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) return accessible->Answer(wParam);
    if (message == WM_NCDESTROY && RemoveWindowSubclass(window, &AccessibleProcedure, 0)) accessible->Release();
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void SetAccessibleText(HWND window, std::string_view name, std::string_view description, long role) {
    SetWindowSubclass(window, &AccessibleProcedure, 0,
                      reinterpret_cast<DWORD_PTR>(new TAccessible(window, name, description, role)));
}

}  // namespace ombrelux
