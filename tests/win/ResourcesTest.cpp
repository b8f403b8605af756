// The resources built into ombrelux.exe and ombrelux-cli.exe: the manifest
// that Windows reads before the program runs, the version and the icon.

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "DialogWindow.h"
#include "Resources.h"

namespace ombrelux::test {
namespace {

struct TProgram {
    const char* Name;
    const char* File;
    std::vector<std::string> Manifest;  // what its manifest holds
    const char* Description;            // the short name Windows shows for it
    WORD Language;                      // that of its texts and of its version
};

void PrintTo(const TProgram& program, std::ostream* out) { *out << program.Name; }

// The program as Wine names it: the build's path on the drive Z:, which is /.
std::wstring WindowsName(const char* file) {
    std::wstring path = L"Z:" + Wide(file);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

class ResourcesTest : public ::testing::TestWithParam<TProgram> {
protected:
    void SetUp() override {
        Program = LoadLibraryExW(File().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(Program, nullptr) << Narrow(File());
    }
    void TearDown() override {
        if (Program != nullptr) FreeLibrary(Program);
    }
    std::wstring File() const { return WindowsName(GetParam().File); }
    std::string Resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(Program, name, type);
        if (found == nullptr) return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(Program, found)));
        return {data, SizeofResource(Program, found)};
    }
    HMODULE Program = nullptr;
};

TEST_P(ResourcesTest, TheManifestAsksForWhatTheProgramNeeds) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    for (const std::string& wanted : GetParam().Manifest)
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << "\n" << manifest;
}

TEST_P(ResourcesTest, TheVersionIsTheProjectsVersionUnderTheProgramsName) {
    const std::wstring name = File();
    DWORD handle = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(name.c_str(), &handle));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(name.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    // One translation: the program's language in UTF-16 (code page 1200),
    // the one table of texts named after it.
    struct TTranslation {
        WORD Language;
        WORD CodePage;
    }* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_EQ(length, sizeof *translation);
    EXPECT_EQ(translation->Language, GetParam().Language);
    EXPECT_EQ(translation->CodePage, 1200);
    wchar_t table[9];
    swprintf(table, 9, L"%04X%04X", translation->Language, translation->CodePage);
    const auto text = [&](const wchar_t* key) {
        wchar_t* value = nullptr;
        UINT size = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + key;
        if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &size))
            return std::string("(none)");
        return Narrow(value);
    };
    EXPECT_EQ(text(L"ProductVersion"), OMBRELUX_VERSION);
    const std::string file = GetParam().File;
    EXPECT_EQ(text(L"OriginalFilename"), file.substr(file.rfind('/') + 1));
    EXPECT_EQ(text(L"CompanyName"), "The Ombrelux authors");
    EXPECT_EQ(text(L"FileDescription"), GetParam().Description);
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string dotted = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(dotted, OMBRELUX_VERSION);
}

TEST_P(ResourcesTest, TheIconHasTheSmallAndTheLargeSize) {
    for (const int size : {16, 32, 48, 256}) {
        auto* icon = static_cast<HICON>(LoadImageW(Program, MAKEINTRESOURCEW(IDI_OMBRELUX), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// Both ask for no elevation and take paths longer than 260 characters. The
// editor draws with common controls 6 for each monitor's DPI and speaks
// Czech; the tool's narrow command line and ANSI calls are UTF-8, its texts
// English.
INSTANTIATE_TEST_SUITE_P(
    Programs, ResourcesTest,
    testing::Values(TProgram{"Editor",
                             OMBRELUX_EDITOR_FILE,
                             {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "<dpiAwareness",
                              ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>",
                              ">true</longPathAware>", "level=\"asInvoker\""},
                             "Ombrelux",
                             MAKELANGID(LANG_CZECH, SUBLANG_DEFAULT)},
                    TProgram{"Cli",
                             OMBRELUX_CLI_FILE,
                             {">true</longPathAware>", ">UTF-8</activeCodePage>", "level=\"asInvoker\""},
                             "Ombrelux command-line tool",
                             MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}),
    [](const testing::TestParamInfo<TProgram>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ombrelux::test
